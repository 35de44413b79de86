#pragma once
// Pixel values in memory, for the null backend's clears.
#include "render/device/pixel_format.h"

// The bytes of colour 0xAARRGGBB in `format` (up to 16); 0 when the format has no such packing.
u32 nullPackColor(RdFormat format, u32 argb, u8 out[16]);
// The bytes of a depth and stencil value in a depth format; keeps the other part of `out`
// when only one of them is written. 0 for a format that is no depth format.
u32 nullPackDepth(RdFormat format, bool depth, f32 z, bool stencil, u32 stencilValue, u8 out[8]);
