#pragma once
// Scalar helpers of the math library, and conversions from reals to integers that are defined
// for every input (a plain cast of an out-of-range or NaN real is undefined behaviour).
#include <cmath>
#include <cstdint>

#include "foundation/types.h"

constexpr f32 kRkPi = 3.14159265358979323846f;
// Lengths below this are treated as zero (one unit in the last place of 1.0f).
constexpr f32 kRkEpsilon = 1.0f / 8388608.0f;

// Toward zero. NaN and values outside the s32 range give 0x80000000, the value the processor's
// own conversion produces, so data tuned on it keeps its meaning.
inline s32 rkTruncToS32(f64 value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return s32(value);
}

// Toward zero, clamped to the s32 range; NaN gives 0.
inline s32 rkSaturateToS32(f64 value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return s32(value);
}

// Toward zero, clamped to the u32 range; NaN and negative values give 0.
inline u32 rkSaturateToU32(f64 value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return UINT32_MAX;
    return u32(value);
}

template <class T> constexpr T rkClamp(T value, T low, T high) { return value < low ? low : high < value ? high : value; }

constexpr f32 rkLerp(f32 a, f32 b, f32 t) { return a + (b - a) * t; }
