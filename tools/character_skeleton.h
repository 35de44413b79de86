#pragma once
// The skeleton of a generated character, standing in its bind pose (arms down at 50 degrees,
// facing +z, y up, its left side towards +x, feet on y = 0), with the joint numbers motions
// and attached units use:
//
//    0 pelvis (root)   1 spine   2 chest   3 neck   4 head   5 jaw   6 left eye   7 right eye
//   10-13 left clavicle, upper arm, forearm, hand      20-23 the right ones
//   30-44 left thumb, index, middle, ring, little finger, three joints each (base first)
//   50-64 the right fingers
//   70-73 left thigh, calf, foot, toe                  80-83 the right ones
//
// Chains count up by one from their first joint, so a solver on the thigh finds calf, foot and
// toe at the next numbers. Bind rotations are the identity; each joint's mirror is the joint of
// the other side (centre joints mirror onto themselves).
#include <string>
#include <vector>

#include "tools/character_source.h"

struct CharacterJoint {
    std::string name;
    u8 number = 0;
    s32 parent = -1;
    s32 mirror = -1;    // index; itself on the centre line
    RkVec3 position;
    RkVec3 tip;         // where the joint's bone ends (its chain child, or the end of the part)
    f32 radius = 0;     // the bone's thickness, for skin weights
};

struct CharacterSkeleton {
    std::vector<CharacterJoint> joints;
    // Landmarks the shape is built around.
    RkVec3 headCentre;  // the middle of the cranium
    f32 unit = 1;       // the upper body's scale (height of a standard figure's upper half / 0.49)
    f32 palmWidth = 0, palmThickness = 0;
    RkVec3 palmNormal[2]; // left, right: the side the palm faces

    s32 find(const std::string& name) const;
    s32 findNumber(u32 number) const;
};

CharacterSkeleton buildCharacterSkeleton(const CharacterDescription& d);
