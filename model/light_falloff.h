#pragma once
// How light fades with distance and off a spot light's axis, with defined results for every
// input: an end distance at or before the start gives a hard edge at the start instead of a
// division by zero, a spread of 0 a hard cone edge, a zero-length or non-finite direction a
// fixed fall-back, values that are not numbers the settings that light nothing.
#include "foundation/math_vector.h"

// Full strength up to `start`, none from `start` + 1 / `inverse` on, linear between; the
// shaders take the same two numbers (content/shader/material/light_falloff.glsl).
struct LightRange {
    f32 start = 0.0f;
    f32 inverse = 0.0f; // 1 / (end - start); 0: no fading at all

    static LightRange make(f32 start, f32 end);
    static LightRange none() { return {}; }
    f32 fade(f32 distance) const;
    // Where the light ends; infinity for a range without fading.
    f32 end() const;
};

// Full strength within the inner cone (cone - spread), none outside the cone, linear in the
// cosine between. `cosOuter` -2 makes a light without a cone.
struct LightCone {
    f32 cosOuter = -2.0f; // cos(cone / 2)
    f32 scale = 1.0f;     // 1 / (cos((cone - spread) / 2) - cos(cone / 2))

    // Angles in degrees: the cone is clamped to 0-360, the spread to 0-cone.
    static LightCone make(f32 coneDegrees, f32 spreadDegrees);
    static LightCone none() { return {}; }
    // At the cosine of the angle between the axis and the direction from the light.
    f32 factor(f32 cosAngle) const;
};

// Narrowest cosine span a cone edge gets, and shortest range: their reciprocals stay finite.
constexpr f32 kLightMinConeSpan = 1e-4f;
constexpr f32 kLightMinRange = 1e-4f;

// `v` at unit length; `fallback` when it is too short to have a direction or not a number.
RkVec3 rkLightDirection(const RkVec3& v, const RkVec3& fallback = {0, -1, 0});
// `value` when it is a finite number, else `fallback`.
f32 rkFiniteOr(f32 value, f32 fallback);
// Distance from `p` to the segment from `a` to `b` (a point when they coincide).
f32 rkDistanceToSegment(const RkVec3& p, const RkVec3& a, const RkVec3& b);
// Whether a sphere touches the cone with its apex at `apex`, unit `axis` and half-angle of
// cosine `cosHalf` (any angle up to 180 degrees).
bool rkSphereTouchesCone(const RkVec3& center, f32 radius, const RkVec3& apex, const RkVec3& axis, f32 cosHalf);
