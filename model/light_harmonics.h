#pragma once
// The ambient term of a model: the light arriving from every direction, as the first nine real
// spherical harmonics (bands 0 to 2) of its radiance, one RGB triple per coefficient in the
// order L00, L1-1, L10, L11, L2-2, L2-1, L20, L21, L22 (the same order and meaning as the
// lighting coefficients of cube-map textures, render/textures/tex_format.h).
//
// Scale: an infinite light of colour C from direction d projects as pi * C * Y(d), so that the
// diffuse response evaluate(n) gives about C where n faces the light and 0 away from it, the
// same brightness a per-pixel light of that colour gives a surface facing it. The response is
// the radiance convolved with the clamped cosine (Ramamoorthi and Hanrahan's band factors 1,
// 2/3 and 1/4) and divided by pi.
#include "foundation/math_vector.h"

struct LightHarmonics {
    static constexpr u32 kCoefficients = 9;
    // Registers of the packed form (packIrradiance).
    static constexpr u32 kPackedRegisters = 7;

    f32 c[kCoefficients][3] = {};

    // The nine basis functions at the unit direction `n`.
    static void basis(const RkVec3& n, f32 (&out)[kCoefficients]);

    // A light of `color` arriving from the unit direction `towardLight`. `directional` (0 to 1)
    // scales bands 1 and 2: 0 leaves the light's average over all directions, for a light
    // that surrounds the model (one at or inside it).
    void addDirectional(const RkVec3& towardLight, const RkVec3& color, f32 directional = 1.0f);
    // Radiance that depends only on the angle to `axis`: `band[l]` are its zonal coefficients
    // (the projection on Y_l0 about that axis), per colour channel.
    void addZonal(const RkVec3& axis, const RkVec3 (&band)[3]);
    // `sky` from every direction on the side the unit vector `up` points to, `ground` from the
    // other side (a hemisphere light).
    void addSkyAndGround(const RkVec3& up, const RkVec3& sky, const RkVec3& ground);
    // Nine RGB triples (27 floats) in the order above, each channel scaled by `scale`.
    void addCoefficients(const f32* coefficients, const RkVec3& scale);
    void add(const LightHarmonics& other, f32 weight);

    // The diffuse response for the unit normal `n` (irradiance / pi), before clamping.
    RkVec3 evaluate(const RkVec3& n) const;
    // The response's constants in seven registers for the shaders (content/shader/material/
    // lighting.glsl): per channel (x, y, z, 1) weights, then (xy, yz, zz, zx) weights, then
    // the rgb weights of x * x - y * y.
    void packIrradiance(f32 (&registers)[kPackedRegisters][4]) const;
};
