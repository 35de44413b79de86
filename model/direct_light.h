#pragma once
// A light that shines from one place (infinite, point and spot lights and their kin), as it
// stands for one model: what the per-pixel and simple light parameters are made of, and what
// its reach test and its share of the ambient term follow from. Infinite lights stand far out
// along the direction they come from and never fade.
#include "model/light_falloff.h"
#include "model/light_harmonics.h"
#include "model/light_target.h"

struct DirectLight {
    // How far out an infinite light stands.
    static constexpr f32 kInfiniteDistance = 5e9f;

    RkVec3 position;
    RkVec3 axis{0, -1, 0}; // the direction it shines (unit); only cones use it
    LightRange range;      // no fading by default
    LightCone cone;        // no cone by default
    bool infinite = false;

    // A light from the unit direction `towardLight`, shining the other way.
    static DirectLight fromDirection(const RkVec3& towardLight);

    // Range and cone at the world point `p`; a point at the light counts as on its axis.
    f32 strengthAt(const RkVec3& p) const;
    // Whether any of the sphere can receive light.
    bool reaches(const RkVec3& center, f32 radius) const;
    // Its share of a model's ambient term: `color` at the model's centre, from the light's
    // direction; a light inside the model's sphere loses its direction in proportion, so one
    // at the very centre lights every side alike.
    void addHarmonics(const LightTarget& target, const RkVec3& color, LightHarmonics& out) const;
};
