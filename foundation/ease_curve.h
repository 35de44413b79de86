#pragma once
// The "easecurve" property type: a cubic from 0 at t = 0 to 1 at t = 1 whose two inner control
// values p1 and p2 shape it (1/3 and 2/3: a straight line; 0 and 1: slow at both ends).
#include "foundation/math_scalar.h"

struct RkEaseCurve {
    f32 p1 = 1.0f / 3.0f;
    f32 p2 = 2.0f / 3.0f;

    // The curve at t, with t clamped to [0, 1].
    constexpr f32 operator()(f32 t) const
    {
        t = t > 0 ? (t < 1 ? t : 1) : 0; // NaN gives 0
        const f32 u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    }
};
static_assert(sizeof(RkEaseCurve) == 8, "easecurve is two floats in memory");
