#pragma once
// Stage props made from a short parametric text ("<name>.prop.txt" under content/nativePC/;
// the builder writes "<name>.mod" and the props' textures "<name>_<surface>_BM.tex" (colour)
// and "<name>_<surface>_NM.tex" (normal map) beside it). One statement a line, '#' starts a
// comment:
//
//   kind column          # floor, steps, column, arch, railing, lamppost, lamp, speaker, truss, plant
//   width 0.5            # metres; what each kind reads is listed below
//   height 3.2
//   depth 0.5
//   count 6              # steps, balusters, truss bays, leaves
//   main stone 0.80 0.78 0.74    # surfaces: a pattern (tiles, wood, metal, fabric, stone,
//   trim metal 0.30 0.30 0.32    #   plastic, glow) and a tint; main, trim and accent
//   accent glow 1.0 0.9 0.7
//   scale 2              # pattern repeats a metre
//   seed 7
//
// floor: a slab width x depth, 0.1 thick (main). steps: `count` steps up to `height`, width
// wide, depth deep in all (main, trim for the nosings). column: base, shaft and capital, height
// tall, width across the base (main). arch: two piers and a round arch, width between the
// piers' outsides, height to the top (main, trim). railing: posts, a top rail and `count`
// balusters, width long (trim, main for the rail). lamppost: a pole with an arm and a lantern
// (trim, accent for the glass). lamp: a stage floor lamp on a tripod (trim, accent). speaker: a
// cabinet width x height x depth with its cones (main, trim for the cones, accent the grille
// ring). truss: a square truss width long, height across, `count` bays (trim). plant: a pot
// and `count` leaves (main for the pot, accent for the leaves).
//
// Props are rigid models in one LOD group whose three levels differ in roundness.
#include <string>
#include <vector>

#include "foundation/math_vector.h"
#include "tools/model_writer.h"
#include "tools/texture_pixels.h"

struct PropSurface {
    std::string pattern; // empty: not given
    RkVec3 tint{0.7f, 0.7f, 0.7f};
};

struct PropDescription {
    std::string kind;
    f32 width = 1, height = 1, depth = 1;
    u32 count = 4;
    f32 scale = 1;
    u32 seed = 1;
    PropSurface surfaces[3]; // main, trim, accent
};

bool parsePropSource(const std::string& text, PropDescription& out, std::string& error);

// The model, with its materials' texture names under `resourceBase` (the prop's resource path
// without suffix), and the surfaces it uses (indices into d.surfaces), one material each.
bool buildPropModel(const PropDescription& d, const std::string& resourceBase, ModelSource& out,
                    std::vector<u32>& surfaces, std::string& error);

// The builder's converter: the model and its textures, named after `base` (the source's path
// under the content root without its suffix).
struct PropFile {
    std::string relative;
    std::vector<u8> bytes;
};
bool buildPropFiles(const std::string& source, const std::string& base, std::vector<PropFile>& out,
                    std::string& error);
