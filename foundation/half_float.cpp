/*
 * Converts between f32 and half-float bit patterns. It moves the sign, rebiases the exponent from
 * 127 to 15, and rounds the dropped mantissa bits to nearest even, with ties going to an even
 * result.
 */
#include "foundation/half_float.h"

#include <bit>
#include <cmath>
#include <limits>

u16 rkFloatToHalf(f32 value)
{
    u32 bits = std::bit_cast<u32>(value);
    u32 sign = bits >> 16 & 0x8000;
    // Rebias: 1.0f has a stored exponent of 127, which becomes 15.
    s32 exponent = s32(bits >> 23 & 0xFF) - 127 + 15;
    u32 mantissa = bits & 0x7FFFFF;
    if ((bits & 0x7FFFFFFF) > 0x7F800000) // NaN stays NaN
        return u16(sign | 0x7E00);
    if (exponent >= 31) // too large (or infinite): infinity
        return u16(sign | 0x7C00);
    // Results below the smallest normal half become subnormals. Below -10, even the implicit bit
    // falls beyond the rounding point, so only the signed zero remains.
    if (exponent <= 0) {
        if (exponent < -10)
            return u16(sign);
        mantissa |= 0x800000;
        // The shift is 14 - exponent. At exponent 0 it is 14, so the implicit bit 0x800000 becomes
        // 512, which is the subnormal 512 · 2^-24 = 2^-15. At -10 the shift is 24, so exactly
        // 2^-25 ties and rounds to even zero.
        u32 shift = u32(14 - exponent);
        u32 half = mantissa >> shift;
        u32 rest = mantissa & ((1u << shift) - 1);
        u32 midpoint = 1u << (shift - 1);
        if (rest > midpoint || (rest == midpoint && (half & 1)))
            ++half;
        return u16(sign | half);
    }
    u32 half = u32(exponent) << 10 | mantissa >> 13;
    // These are the 13 dropped mantissa bits, and 0x1000 is exactly half a unit of the result.
    u32 rest = mantissa & 0x1FFF;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half; // may carry into the exponent, which rounds up to the next power (or infinity)
    return u16(sign | half);
}

f32 rkHalfToFloat(u16 half)
{
    const u32 exponent = half >> 10 & 31, mantissa = half & 1023;
    f32 magnitude;
    if (exponent == 31)
        magnitude = mantissa ? std::numeric_limits<f32>::quiet_NaN() : std::numeric_limits<f32>::infinity();
    else if (exponent == 0)
        magnitude = std::ldexp(f32(mantissa), -24);
    else
        magnitude = std::ldexp(f32(mantissa | 1024), int(exponent) - 25);
    return (half & 0x8000) ? -magnitude : magnitude;
}
