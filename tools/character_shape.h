#pragma once
// The surface of a generated character as a shape field (tools/shape_field.h): the body as a
// smooth union of round cones and ellipsoids around its bones (each tagged with its joint),
// the lips and eyes, the hair (a cap over the scalp plus the style's own volume, and the brows)
// and every piece of clothing as a shell over the body where the piece covers it, with a hem
// where it ends. Each layer is one material of the model.
//
// Where a piece covers the body is decided along the body's parts: the torso from the crotch
// (0) to the base of the neck (1), each arm from the shoulder (0) to the wrist (1), each leg from
// the hip (0) to the ankle (1), each foot, the head.
#include <string>
#include <vector>

#include "tools/character_skeleton.h"
#include "tools/shape_field.h"

struct CharacterPart {
    enum Kind : u8 { TORSO, HEAD, ARM, HAND, LEG, FOOT };
    Kind kind = TORSO;
    s8 side = 0;          // +1 left, -1 right, 0 centre
    RkVec3 a, b;          // the axis
    f32 radius = 0;       // its rough thickness
};

struct CharacterLayerInfo {
    enum Kind : u8 { SKIN, LIPS, EYES, HAIR, CLOTH };
    Kind kind = SKIN;
    std::string material; // cloth kind for CLOTH
    RkVec3 color;
};

struct CharacterShape {
    ShapeField field;
    std::vector<CharacterLayerInfo> layers; // one per field layer
    std::vector<CharacterPart> parts;

    // The part a point belongs to and how far along its axis it lies (0 at a, 1 at b).
    u32 partAt(const RkVec3& p, f32* along = nullptr) const;
};

// The field is prepared with bricks `brick` wide.
void buildCharacterShape(const CharacterDescription& d, const CharacterSkeleton& s, f32 brick, CharacterShape& out);
