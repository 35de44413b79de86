#pragma once
// 32-bit reals to 16-bit half floats, rounded to nearest even; NaN stays NaN, too large becomes
// infinity, too small becomes a signed zero.
#include "foundation/types.h"

u16 rkFloatToHalf(f32 value);
