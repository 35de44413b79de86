#pragma once
// 32-bit reals to 16-bit half floats, rounded to nearest even; NaN stays NaN, too large becomes
// infinity, too small becomes a signed zero. Back the other way every half value is exact.
#include "foundation/types.h"

u16 rkFloatToHalf(f32 value);
f32 rkHalfToFloat(u16 half);
