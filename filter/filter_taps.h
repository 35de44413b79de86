#pragma once
// Sample patterns of the weighted-taps passes (shader/filter/taps.frag.glsl and its kin): up to
// 16 offsets in texture units, each with a weight per channel.
#include "filter/filter_draw.h"

struct FilterTaps {
    static constexpr u32 kMax = 16;
    u32 count = 0;
    f32 offsets[kMax][4] = {};
    f32 weights[kMax][4] = {};

    // Ignored past kMax.
    void add(f32 dx, f32 dy, f32 weight) { add(dx, dy, weight, weight, weight, weight); }
    void add(f32 dx, f32 dy, f32 r, f32 g, f32 b, f32 a);
    // Scales the weights so each channel's add up to `total` (channels that sum to 0 stay).
    void normalise(f32 total = 1.0f);
    // gLwSampleOffsets, gLwSampleWeights and the tap count in gLwFilterParam0.x.
    void set(FilterDraw& draw) const;

    // The mean of the 4 x 4 source texels under a pixel of a quarter-size target: four bilinear
    // taps one texel off the centre (texel sizes of the source).
    static FilterTaps box4x4(f32 texelWidth, f32 texelHeight);
    // The mean of a grid of `side` x `side` point taps spread evenly over a footprint of
    // `width` x `height` texture units around the centre.
    static FilterTaps grid(u32 side, f32 width, f32 height);
    // A Gaussian along (dx, dy) (a texel step in texture units): `taps` taps (odd), the farthest
    // at `radius` steps, sigma a third of the radius.
    static FilterTaps gaussian(u32 taps, f32 radius, f32 dx, f32 dy);
};
