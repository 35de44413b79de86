#pragma once
// The text a character of the cast is made from ("<name>.chr.txt" under content/; the builder
// writes "<name>.mod" beside it). One statement a line, '#' starts a comment:
//
//   height 1.68               # metres, 1.2 to 2.2
//   figure female             # female or male: shoulders, hips, chest and jaw
//   build 0.95                # girth, 0.7 (slender) to 1.4 (heavy)
//   shoulders 1.0             # scales of the shoulder width, hip width, head size,
//   hips 1.0                  #   leg length and arm length (0.8 to 1.2 each)
//   head 1.0
//   legs 1.0
//   arms 1.0
//   skin 0.80 0.60 0.48       # colours: three numbers 0 to 1
//   eyes 0.25 0.40 0.55
//   lips 0.70 0.38 0.38
//   hair bob 0.20 0.12 0.07   # style: bald, short, bob, long, ponytail, bun; then its colour
//   piece shirt cotton 0.85 0.85 0.90 sleeves 0.45 hem 0.42
//   piece trousers denim 0.15 0.18 0.30 length 0.95
//   piece shoes leather 0.10 0.08 0.07
//   detail 0.005              # the meshing grid in metres (0.003 to 0.02)
//
// Pieces of clothing: shirt, jacket (covers the torso and arms: "sleeves" is the share of the
// arm covered, "hem" where it ends on the torso, 0 the crotch to 1 the neck, "neck" where the
// neckline lies), trousers and shorts (legs down to "length", waist at "waist"), skirt (a cone
// from the waist: "length" down the legs, "flare"), boots (feet and legs up to "length"),
// shoes. Each has a material kind: cotton, denim, knit, leather, silk, wool, canvas; and its
// colour. Every piece is a material of its own, as are the skin, hair, eyes and lips.
#include <string>
#include <vector>

#include "foundation/math_vector.h"

struct CharacterPiece {
    std::string kind;      // shirt, jacket, trousers, shorts, skirt, boots, shoes
    std::string material;  // cotton, denim, knit, leather, silk, wool, canvas
    RkVec3 color{0.5f, 0.5f, 0.5f};
    f32 sleeves = 0.4f;
    f32 hem = 0.42f;
    f32 neck = 0.88f;
    f32 waist = 0.5f;
    f32 length = 0.95f;
    f32 flare = 1.4f;
};

struct CharacterDescription {
    f32 height = 1.75f;
    bool female = false;
    f32 build = 1.0f;
    f32 shoulders = 1.0f, hips = 1.0f, head = 1.0f, legs = 1.0f, arms = 1.0f;
    RkVec3 skin{0.80f, 0.62f, 0.50f};
    RkVec3 eyes{0.30f, 0.40f, 0.30f};
    RkVec3 lips{0.66f, 0.38f, 0.36f};
    std::string hairStyle = "short";
    RkVec3 hairColor{0.15f, 0.10f, 0.06f};
    std::vector<CharacterPiece> pieces;
    f32 detail = 0.005f;
};

// False (with the line and the reason) for a statement or value the text does not allow.
bool parseCharacterSource(const std::string& text, CharacterDescription& out, std::string& error);
