#pragma once
// Where the crowd sample puts its copies: rings around the origin on the ground plane, the first
// at `radius`, each next one `interval` further out, each ring holding as many copies as fit
// `interval` apart along it. Every copy faces the centre.
#include <vector>

#include "foundation/math_vector.h"

struct MobSpot {
    RkVec3 pos;
    f32 yaw = 0.0f; // radians about +y, 0 facing +z
};

// At most kMaxMobs spots; a radius below 0, an interval of 0 or less, or values that are not
// finite give no spots.
inline constexpr u32 kMaxMobs = 20000;
std::vector<MobSpot> mobRing(u32 count, f32 radius, f32 interval);
