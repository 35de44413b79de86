/*
 * Turns a prop's statement text into a PropDescription, builds its geometry at three roundnesses,
 * and writes the model and its textures. parsePropSource fills the description. buildPropModel
 * runs the maker whose kMakers index matches the kind's position in kKinds, once for each of the
 * roundnesses 32, 16 and 8, then merges the meshes of each drawn surface into one material with
 * per-level LOD masks. buildPropFiles chains the two, serialises the model, and encodes a
 * mipmapped DXT1 colour map and normal map for every surface that got triangles. The makers share
 * no state beyond the Level they fill.
 */
#include "tools/prop_model.h"

#include <algorithm>
#include <cmath>

#include "tools/prop_mesh.h"
#include "tools/prop_textures.h"
#include "tools/source_text.h"
#include "tools/texture_encode.h"
#include "tools/texture_writer.h"

namespace {

// The order must stay in step with kMakers: buildPropModel uses a kind's position here as its
// maker's index.
const char* const kKinds[] = {"floor", "steps",   "column", "arch",  "railing",
                              "lamppost", "lamp", "speaker", "truss", "plant"};
// Indexed by Surface; gives both the materials' texture base names and the texture file names.
const char* const kSurfaceNames[3] = {"main", "trim", "accent"};
// Side of every generated texture; makePropPattern expects a power of two.
constexpr u32 kTextureSize = 256;

// One value indexes Level::meshes, PropDescription::surfaces and kSurfaceNames alike.
enum Surface : u32 { MAIN, TRIM, ACCENT };

// The meshes of one roundness level, one per surface.
struct Level {
    // One mesh per Surface; every builder that at() returns for a surface writes into the same
    // mesh.
    std::vector<ModelSourceMesh> meshes{3};
    // Texture scale handed to each builder, taken from the description's `scale`.
    f32 scale;
    // Returns a new builder on each call, holding a reference to the mesh, so the Level must
    // outlive it.
    PropMeshBuilder at(Surface s) { return PropMeshBuilder(meshes[s], scale); }
};

// The roundness is ignored, so all three levels get the same slab: its top lies at y = 0 and it
// reaches down to -0.1.
void floorSlab(const PropDescription& d, Level& l, u32)
{
    l.at(MAIN).box({0, -0.05f, 0}, {d.width, 0.1f, d.depth});
}

void steps(const PropDescription& d, Level& l, u32)
{
    // The parser only accepts counts of 1 or more, but the max also keeps a description built in
    // code with count 0 from dividing by zero.
    const u32 n = std::max(d.count, 1u);
    const f32 rise = d.height / f32(n), run = d.depth / f32(n);
    for (u32 i = 0; i < n; ++i) {
        // Each step reaches from the ground, so the flight is solid from the side.
        const f32 top = rise * f32(i + 1), front = d.depth * 0.5f - run * f32(i);
        // Step i's front edge moves back by one run per step, and its depth runs to the back of
        // the flight. With depth 1 and n = 4: step 0 spans z -0.5..0.5 and step 3 spans
        // -0.5..-0.25.
        const f32 depth = run * f32(n - i);
        l.at(MAIN).box({0, top * 0.5f, front - depth * 0.5f}, {d.width, top, depth});
        // The nosing is 24 mm tall with its top flush at the tread. It is centred 6 mm ahead of
        // the riser and 30 mm deep, so it overhangs the riser by 21 mm, and it is 1 cm wider than
        // the flight.
        l.at(TRIM).box({0, top - 0.012f, front + 0.006f}, {d.width + 0.01f, 0.024f, 0.03f});
    }
}

void column(const PropDescription& d, Level& l, u32 segments)
{
    const f32 r = d.width * 0.5f, h = d.height;
    // The square plinth takes the bottom 6% of the height and the abacus the top 4%.
    l.at(MAIN).box({0, 0.06f * h * 0.5f, 0}, {d.width, 0.06f * h, d.width});
    l.at(MAIN).box({0, h - 0.04f * h * 0.5f, 0}, {d.width, 0.04f * h, d.width});
    // The shaft's radius is 72% of the half width.
    const f32 shaft = r * 0.72f;
    // Base mouldings, a shaft with a slight swelling, the capital's echinus.
    l.at(MAIN).lathe({0, 0.06f * h, 0},
                     {{0, 0, 0}, {r * 0.92f, 0, 0}, {r * 0.92f, 0.02f * h, 0}, {r * 0.8f, 0.035f * h, 0},
                      {shaft, 0.05f * h, 0}, {shaft * 1.02f, 0.35f * h, 0}, {shaft * 0.9f, 0.82f * h, 0},
                      {shaft * 0.92f, 0.84f * h, 0}, {r * 0.95f, 0.9f * h, 0}, {r * 0.95f, 0.9f * h, 0}},
                     segments);
}

void arch(const PropDescription& d, Level& l, u32 segments)
{
    // Each pier is 12% of the overall width but never under 0.2 m.
    const f32 pier = std::max(d.width * 0.12f, 0.2f);
    const f32 span = d.width - 2 * pier;
    const f32 radius = span * 0.5f;
    // The height left below the arch, never under 0.3 m. Example: width 3 and height 3 give pier
    // 0.36, span 2.28, radius 1.14 and spring 3 - 1.14 - 0.216 = 1.644.
    const f32 spring = std::max(d.height - radius - pier * 0.6f, 0.3f);
    for (f32 s : {-1.0f, 1.0f}) {
        // Piers are centred half a pier outside the span, so their outer faces sit at ±width/2.
        const f32 x = s * (span * 0.5f + pier * 0.5f);
        l.at(MAIN).box({x, spring * 0.5f, 0}, {pier, spring, d.depth});
        // The impost cap sits on the pier, 8 cm tall, 15% wider and 10% deeper than it. Its top is
        // at spring + 0.08, where the arch starts.
        l.at(TRIM).box({x, spring + 0.04f, 0}, {pier * 1.15f, 0.08f, d.depth * 1.1f});
    }
    // The arch: a square section swept along the half circle, its depth the piers' depth.
    std::vector<RkVec3> path;
    std::vector<f32> radii;
    // Half as many path steps as segments, but at least 4: the levels get 16, 8 and 4.
    const u32 steps = std::max(segments / 2, 4u);
    const f32 ring = pier * 0.5f;
    for (u32 i = 0; i <= steps; ++i) {
        const f32 a = kRkPi * f32(i) / f32(steps);
        // The path runs from angle 0 (right) to π (left) at radius + ring, which is the piers'
        // centre line, so the ring lands centred on both piers.
        path.push_back({std::cos(a) * (radius + ring), spring + 0.08f + std::sin(a) * (radius + ring), 0});
        // The sweep's radius is the same at every path point.
        radii.push_back(ring * 1.2f);
    }
    l.at(MAIN).sweep(path, radii, 4);
    // The keystone.
    l.at(TRIM).box({0, spring + 0.08f + radius + ring, 0}, {pier * 0.6f, pier * 1.1f, pier * 1.3f});
}

void railing(const PropDescription& d, Level& l, u32 segments)
{
    const f32 h = d.height, half = d.width * 0.5f;
    // Rail and baluster roundness is half the level's segments, at least 4.
    const u32 sides = std::max(segments / 2, 4u);
    for (f32 x : {-half, half}) {
        l.at(TRIM).box({x, h * 0.5f, 0}, {0.08f, h, 0.08f});
        // A finial turned on top of each post.
        l.at(TRIM).lathe({x, h, 0}, {{0.05f, 0, 0}, {0.05f, 0.02f, 0}, {0.035f, 0.06f, 0}, {0, 0.08f, 0}}, sides);
    }
    // The top rail runs between the posts 3 cm below their tops; the bottom rail runs at 0.1 m,
    // where the balusters start.
    l.at(MAIN).tube({-half, h - 0.03f, 0}, {half, h - 0.03f, 0}, 0.035f, sides);
    l.at(TRIM).tube({-half, 0.1f, 0}, {half, 0.1f, 0}, 0.02f, sides);
    const u32 n = std::max(d.count, 1u);
    for (u32 i = 0; i < n; ++i) {
        // Balusters split the length into n + 1 equal gaps. With width 2 and n = 4 they sit at x =
        // -0.6, -0.2, 0.2 and 0.6.
        const f32 x = -half + d.width * (f32(i) + 1) / f32(n + 1);
        // Each baluster rises from 0.1 to h - 0.06, just into the top rail, whose underside is at
        // h - 0.065.
        l.at(TRIM).lathe({x, 0.1f, 0},
                         {{0.018f, 0, 0}, {0.03f, 0.1f * h, 0}, {0.014f, 0.3f * h, 0}, {0.014f, 0.75f * h, 0},
                          {0.02f, h - 0.2f, 0}, {0.02f, h - 0.16f, 0}},
                         sides);
    }
}

// Base dish, glass and roof, all scaled by `size` from `at`, the centre of the dish. The roof
// starts at 0.88 size, below the glass's top at 0.93 size, so the two overlap.
void lantern(Level& l, const RkVec3& at, f32 size, u32 segments)
{
    l.at(TRIM).lathe(at, {{0, -0.05f * size, 0}, {0.5f * size, 0, 0}, {0.5f * size, 0.03f * size, 0}, {0, 0.03f * size, 0}},
                     segments);
    l.at(ACCENT).lathe(at + RkVec3{0, 0.03f * size, 0},
                       {{0.3f * size, 0, 0}, {0.42f * size, 0.3f * size, 0}, {0.44f * size, 0.6f * size, 0},
                        {0.3f * size, 0.85f * size, 0}, {0, 0.9f * size, 0}},
                       segments);
    l.at(TRIM).lathe(at + RkVec3{0, 0.88f * size, 0},
                     {{0.5f * size, 0, 0}, {0.5f * size, 0.03f * size, 0}, {0.15f * size, 0.25f * size, 0},
                      {0, 0.3f * size, 0}},
                     segments);
}

void lamppost(const PropDescription& d, Level& l, u32 segments)
{
    const f32 h = d.height;
    // The pole profile tapers from a flared foot and closes at h - 0.2.
    l.at(TRIM).lathe({0, 0, 0},
                     {{0, 0, 0}, {0.16f, 0, 0}, {0.16f, 0.05f, 0}, {0.1f, 0.12f, 0}, {0.07f, 0.4f, 0},
                      {0.045f, 0.5f, 0}, {0.04f, h - 0.3f, 0}, {0.06f, h - 0.25f, 0}, {0.06f, h - 0.2f, 0},
                      {0, h - 0.2f, 0}},
                     segments);
    // An arm curving out from the top, the lantern hanging from it.
    std::vector<RkVec3> path;
    std::vector<f32> radii;
    for (u32 i = 0; i <= 8; ++i) {
        const f32 a = 0.5f * kRkPi * f32(i) / 8.0f;
        // A quarter circle of radius 0.35 around (0.35, h - 0.45): it starts on the pole at (0, h
        // - 0.45) and ends level at (0.35, h - 0.1).
        path.push_back({0.35f - 0.35f * std::cos(a), h - 0.45f + 0.35f * std::sin(a), 0});
        radii.push_back(0.025f);
    }
    // A straight last stretch carries the arm out to x = 0.45, above the lantern.
    path.push_back({0.45f, h - 0.1f, 0});
    radii.push_back(0.025f);
    l.at(TRIM).sweep(path, radii, std::max(segments / 3, 4u));
    // The hanger rod drops from the arm's end.
    l.at(TRIM).tube({0.45f, h - 0.1f, 0}, {0.45f, h - 0.2f, 0}, 0.01f, 6);
    lantern(l, {0.45f, h - 0.55f, 0}, 0.4f, segments);
}

void lamp(const PropDescription& d, Level& l, u32 segments)
{
    const f32 h = d.height;
    const RkVec3 top{0, h * 0.55f, 0};
    for (u32 i = 0; i < 3; ++i) {
        // Three legs 120° apart, each running from just under the collar to a foot 0.3 h out, 2 cm
        // above the floor.
        const f32 a = 2 * kRkPi * f32(i) / 3.0f;
        l.at(TRIM).tube(top + RkVec3{0, -0.05f, 0}, {std::sin(a) * h * 0.3f, 0.02f, std::cos(a) * h * 0.3f}, 0.015f, 6);
    }
    // The pole from the collar up to just under the head.
    l.at(TRIM).tube(top, {0, h - 0.2f, 0}, 0.018f, 8);
    // The head: a can tilted forwards with its lens.
    const RkVec3 head{0, h - 0.12f, 0.02f};
    // The can is 0.3 deep along z; its back end is 7 cm higher than its front, which tilts it.
    l.at(TRIM).tube(head + RkVec3{0, 0.05f, -0.15f}, head + RkVec3{0, -0.02f, 0.15f}, 0.12f, segments);
    // An 8 mm disc across the can's front end stands for the lens.
    l.at(ACCENT).tube(head + RkVec3{0, -0.022f, 0.152f}, head + RkVec3{0, -0.023f, 0.16f}, 0.1f, segments);
    l.at(TRIM).box(head + RkVec3{0, -0.08f, 0}, {0.3f, 0.02f, 0.04f});
}

void speaker(const PropDescription& d, Level& l, u32 segments)
{
    const f32 w = d.width, h = d.height, dp = d.depth;
    l.at(MAIN).box({0, h * 0.5f, 0}, {w, h, dp});
    // Cones on the front: a woofer below, a tweeter above.
    const f32 front = dp * 0.5f;
    // The woofer's radius is 40% of the smaller of the width and 0.6 h, and the tweeter is 35% of
    // that. With w = 0.5 and h = 1: woofer 0.2, tweeter 0.07.
    const f32 woofer = std::min(w, h * 0.6f) * 0.4f, tweeter = woofer * 0.35f;
    struct Driver {
        f32 y, r;
    };
    for (const Driver& c : {Driver{h * 0.35f, woofer}, Driver{h * 0.78f, tweeter}}) {
        // A lathe about y, turned to face +z by building it along a tube-like path instead.
        std::vector<RkVec3> path = {{0, c.y, front - 0.002f}, {0, c.y, front + 0.01f}};
        // The ring is 12 mm thick and starts 2 mm inside the cabinet's front so it meets the face.
        l.at(ACCENT).sweep(path, {c.r * 1.08f, c.r * 1.08f}, segments);
        std::vector<RkVec3> cone = {{0, c.y, front + 0.011f}, {0, c.y, front + 0.012f}};
        // A 1 mm disc just in front of the ring, slightly smaller.
        l.at(TRIM).sweep(cone, {c.r * 0.95f, c.r * 0.95f}, segments);
        // The centre cap tapers from 0.25 r to 0.12 r over 18 mm.
        l.at(TRIM).sweep({{0, c.y, front + 0.012f}, {0, c.y, front + 0.03f}}, {c.r * 0.25f, c.r * 0.12f}, segments);
    }
}

void truss(const PropDescription& d, Level& l, u32 segments)
{
    // `s` is half the cross-section's side; every piece is lifted by s so the bottom chords lie at
    // y = 0.
    const f32 len = d.width, s = d.height * 0.5f;
    const u32 bays = std::max(d.count, 1u);
    const u32 sides = std::max(segments / 3, 4u);
    // The square's corners in y and z, in order around it, so each consecutive pair (wrapping 3 to
    // 0) forms a face.
    const RkVec3 corners[4] = {{0, -s, -s}, {0, s, -s}, {0, s, s}, {0, -s, s}};
    for (const RkVec3& c : corners)
        l.at(TRIM).tube(c + RkVec3{-len * 0.5f, s, 0}, c + RkVec3{len * 0.5f, s, 0}, 0.024f, sides);
    for (u32 b = 0; b < bays; ++b) {
        // The bay's ends along x. With width 3 and count 3 the bays are -1.5..-0.5, -0.5..0.5 and
        // 0.5..1.5.
        const f32 x0 = -len * 0.5f + len * f32(b) / f32(bays), x1 = -len * 0.5f + len * f32(b + 1) / f32(bays);
        for (u32 face = 0; face < 4; ++face) {
            const RkVec3 a = corners[face], c = corners[(face + 1) % 4];
            const RkVec3 lift{0, s, 0};
            // Zig-zag diagonals, alternating on each face.
            const bool flip = (b + face) & 1;
            l.at(TRIM).tube(RkVec3{x0, 0, 0} + (flip ? a : c) + lift, RkVec3{x1, 0, 0} + (flip ? c : a) + lift, 0.01f, sides);
        }
    }
    for (f32 x : {-len * 0.5f, len * 0.5f})
        l.at(TRIM).box({x, s, 0}, {0.02f, 2 * s + 0.06f, 2 * s + 0.06f});
}

void plant(const PropDescription& d, Level& l, u32 segments)
{
    // The pot takes 30% of the height, and its radius is 30% of the width at the rim before the
    // lip.
    const f32 potH = d.height * 0.3f, potR = d.width * 0.3f;
    // The profile closes at 0.9 potH, the soil's level, from which the leaves start just below.
    l.at(MAIN).lathe({0, 0, 0},
                     {{0, 0, 0}, {potR * 0.7f, 0, 0}, {potR, potH * 0.9f, 0}, {potR * 1.1f, potH * 0.92f, 0},
                      {potR * 1.1f, potH, 0}, {potR * 0.9f, potH, 0}, {potR * 0.9f, potH * 0.9f, 0}, {0, potH * 0.9f, 0}},
                     segments);
    // Leaves in a rosette: a golden-angle spiral, inner ones steeper and shorter.
    const u32 n = std::max(d.count, 3u);
    u32 h = d.seed * 2654435761u;
    for (u32 i = 0; i < n; ++i) {
        h = h * 1664525u + 1013904223u;
        // Takes 16 bits of the state, from bit 8 upward, as a jitter in 0..1.
        const f32 jitter = f32(h >> 8 & 0xFFFF) / 65535.0f;
        const f32 a = f32(i) * 2.39996f;
        const f32 t = f32(i) / f32(n);
        // The rise grows with t, from 0.35 for the first leaf to almost 1.55 for the last, which
        // raises the direction toward vertical.
        const f32 rise = 0.35f + 1.2f * t;
        const RkVec3 dir = rkNormalize(RkVec3{std::sin(a), rise, std::cos(a)});
        // Example: height 1, t = 0 and jitter 0.5 give 1 × 0.75 × 1.0 = 0.75.
        const f32 length = d.height * (0.75f - 0.3f * t) * (0.85f + 0.3f * jitter);
        l.at(ACCENT).leaf({0, potH * 0.88f, 0}, dir, length, d.width * 0.22f, 0.25f + 0.3f * (1 - t));
    }
}

// The kinds' makers, in the same order as kKinds.
void (*const kMakers[])(const PropDescription&, Level&, u32) = {floorSlab, steps,   column,  arch,  railing,
                                                                 lamppost,  lamp,    speaker, truss, plant};

ModelSourceMaterial surfaceMaterial(const PropSurface& s, const std::string& textureBase)
{
    ModelSourceMaterial m;
    m.format = 2;
    m.switches[0] = 0; // rigid
    m.switches[1] = 1; // normal map
    // Texture names are the surface's resource base with _BM for the colour map and _NM for the
    // normal map, matching the files buildPropFiles writes.
    m.textures[0] = textureBase + "_BM";
    m.textures[1] = textureBase + "_NM";
    const std::string& p = s.pattern;
    // Metal is shiniest (0.8, power 48). Plastic and glow get 0.5 and 32, tiles 0.3 and 12, and
    // every other pattern 0.1 and 12. Only metal gets a fresnel term.
    m.specularFactor = p == "metal" ? 0.8f : p == "plastic" || p == "glow" ? 0.5f : p == "tiles" ? 0.3f : 0.1f;
    m.specularPow = p == "metal" ? 48.0f : p == "plastic" || p == "glow" ? 32.0f : 12.0f;
    m.fresnelFactor = p == "metal" ? 0.3f : 0.0f;
    return m;
}

} // namespace

bool parsePropSource(const std::string& text, PropDescription& out, std::string& error)
{
    // The description is reset first, so statements the text leaves out keep their defaults.
    out = PropDescription{};
    // The lambda gets each statement's words; it rejects a statement by returning false with the
    // reason in `why`.
    const bool read = sourceStatements(text, error, [&](const std::vector<std::string>& w, std::string& why) {
        auto bad = [&](const std::string& reason) {
            why = reason;
            return false;
        };
        const std::string& key = w[0];
        f32 v = 0;
        if (key == "kind") {
            if (w.size() != 2 || std::find(std::begin(kKinds), std::end(kKinds), w[1]) == std::end(kKinds))
                return bad("kind is one of floor, steps, column, arch, railing, lamppost, lamp, speaker, truss, plant");
            out.kind = w[1];
        } else if (key == "width" || key == "height" || key == "depth") {
            // Writing the range test as !(a && b) also rejects a NaN value.
            if (w.size() != 2 || !sourceNumber(w[1], v) || !(v >= 0.05f && v <= 50))
                return bad(key + " takes a size from 0.05 to 50 metres");
            (key == "width" ? out.width : key == "height" ? out.height : out.depth) = v;
        } else if (key == "count") {
            // The floor test rejects fractions such as 2.5.
            if (w.size() != 2 || !sourceNumber(w[1], v) || !(v >= 1 && v <= 64) || v != std::floor(v))
                return bad("count takes a whole number from 1 to 64");
            out.count = u32(v);
        } else if (key == "scale") {
            if (w.size() != 2 || !sourceNumber(w[1], v) || !(v >= 0.05f && v <= 20))
                return bad("scale takes repeats a metre from 0.05 to 20");
            out.scale = v;
        } else if (key == "seed") {
            if (w.size() != 2 || !sourceNumber(w[1], v) || !(v >= 0 && v <= 1e6f))
                return bad("seed takes a number from 0 to 1000000");
            // The conversion truncates, so 7.9 becomes 7.
            out.seed = u32(v);
        } else if (key == "main" || key == "trim" || key == "accent") {
            PropSurface& s = out.surfaces[key == "main" ? MAIN : key == "trim" ? TRIM : ACCENT];
            // Five words: the surface name, a pattern and three colour channels.
            if (w.size() != 5 || !propPatternKnown(w[1]))
                return bad(key + " takes a pattern (tiles, wood, metal, fabric, stone, plastic, glow) and a colour");
            s.pattern = w[1];
            for (int c = 0; c < 3; ++c)
                if (!sourceNumber(w[2 + size_t(c)], s.tint[c]) || !(s.tint[c] >= 0 && s.tint[c] <= 1))
                    return bad(key + "'s colour takes three numbers from 0 to 1");
        } else {
            return bad("unknown statement " + key);
        }
        return true;
    });
    if (!read)
        return false;
    // Only the kind is required; every other statement has a default.
    if (out.kind.empty()) {
        error = "no kind given";
        return false;
    }
    return true;
}

bool buildPropModel(const PropDescription& d, const std::string& resourceBase, ModelSource& out,
                    std::vector<u32>& surfaces, std::string& error)
{
    out = ModelSource{};
    surfaces.clear();
    // find returns the end of kKinds when the name is missing, which gives an index equal to its
    // size.
    const size_t kind = size_t(std::find(std::begin(kKinds), std::end(kKinds), d.kind) - std::begin(kKinds));
    if (kind >= std::size(kKinds)) {
        error = "unknown kind " + d.kind;
        return false;
    }
    // Segments for LOD levels 0, 1 and 2, from roundest to coarsest.
    const u32 roundness[3] = {32, 16, 8};
    std::vector<Level> levels;
    for (u32 level = 0; level < 3; ++level) {
        levels.push_back(Level{std::vector<ModelSourceMesh>(3), d.scale});
        // Each maker is called three times with the same description; only the roundness differs.
        kMakers[kind](d, levels.back(), roundness[level]);
    }
    RkVec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (u32 s = 0; s < 3; ++s) {
        // Level 0 decides which surfaces the kind draws; a surface empty there is dropped at every
        // level.
        if (levels[0].meshes[s].triangles.empty())
            continue;
        // A missing pattern is an error only for a surface the kind actually draws.
        if (d.surfaces[s].pattern.empty()) {
            error = std::string("the ") + d.kind + " needs its " + kSurfaceNames[s] + " surface";
            return false;
        }
        surfaces.push_back(s);
        // Materials and `surfaces` grow together, so a material's index is the surface's position
        // in `surfaces`.
        out.materials.push_back(surfaceMaterial(d.surfaces[s], resourceBase + "_" + kSurfaceNames[s]));
        for (u32 level = 0; level < 3; ++level) {
            // Moving is enough because `levels` is not read after this loop.
            ModelSourceMesh mesh = std::move(levels[level].meshes[s]);
            mesh.material = u32(out.materials.size() - 1);
            // One bit per level: masks 1, 2 and 4.
            mesh.lodMask = u8(1u << level);
            // The bounds cover every level's vertices.
            for (const ModelSourceVertex& v : mesh.vertices)
                for (int c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], v.position[c]);
                    hi[c] = std::max(hi[c], v.position[c]);
                }
            out.meshes.push_back(std::move(mesh));
        }
    }
    // A single group centred on the middle of the bounding box.
    out.groups.push_back({0, (lo + hi) * 0.5f});
    // Rounder levels give way at some 15 and 40 metres (depth units, as for characters).
    out.lodDistance[0] = 17;
    out.lodDistance[1] = 46;
    return true;
}

bool buildPropFiles(const std::string& source, const std::string& base, std::vector<PropFile>& out,
                    std::string& error)
{
    // Example: base "nativePC/stage/column" gives resource base "stage\column", while the written
    // files keep the forward-slash base.
    const std::string native = "nativePC/";
    if (base.compare(0, native.size(), native) != 0) {
        error = "props live under nativePC/";
        return false;
    }
    std::string resourceBase = base.substr(native.size());
    std::replace(resourceBase.begin(), resourceBase.end(), '/', '\\');
    PropDescription d;
    ModelSource model;
    std::vector<u32> surfaces;
    if (!parsePropSource(source, d, error) || !buildPropModel(d, resourceBase, model, surfaces, error))
        return false;
    PropFile file{base + ".mod", {}};
    if (!writeModel(model, file.bytes, error))
        return false;
    out.push_back(std::move(file));
    for (u32 s : surfaces) {
        Rgba8Image color, normal;
        // Offsetting the seed by 101 per surface keeps two surfaces with the same pattern from
        // looking identical.
        makePropPattern(d.surfaces[s].pattern, d.surfaces[s].tint, kTextureSize, d.seed + s * 101u, color, normal);
        const std::pair<const char*, const Rgba8Image*> maps[] = {{"_BM", &color}, {"_NM", &normal}};
        // Each surface yields two files, the colour map first and then the normal map.
        for (const auto& [suffix, picture] : maps) {
            TextureImage image;
            image.format = RdFormat::DXT1;
            image.width = image.height = kTextureSize;
            image.levels = rdFullMipCount(kTextureSize, kTextureSize, 1);
            Rgba8Image level = *picture;
            // Each mip is halved from the one before. The last halving is skipped because nothing
            // would encode it.
            for (u32 i = 0; i < image.levels; ++i) {
                image.data.push_back(encodeLevel(level, image.format));
                if (i + 1 < image.levels)
                    level = halveImage(level);
            }
            // Example: base "nativePC/stage/column", the trim surface and "_NM" give
            // "nativePC/stage/column_trim_NM.tex".
            PropFile texture{base + "_" + kSurfaceNames[s] + suffix + ".tex", {}};
            // One failed write ends the call with false, leaving the files already added in `out`.
            if (!writeTexture(image, texture.bytes, error))
                return false;
            out.push_back(std::move(texture));
        }
    }
    return true;
}
