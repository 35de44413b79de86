/*
 * Builds tap tables for weighted-taps passes and uploads them through FilterDraw. The factories
 * fill common patterns with add, and some then rescale with normalise.
 */
#include "filter/filter_taps.h"

#include <algorithm>
#include <cmath>

void FilterTaps::add(f32 dx, f32 dy, f32 r, f32 g, f32 b, f32 a)
{
    if (count == kMax)
        return;
    offsets[count][0] = dx;
    offsets[count][1] = dy;
    weights[count][0] = r;
    weights[count][1] = g;
    weights[count][2] = b;
    weights[count][3] = a;
    ++count;
}

void FilterTaps::normalise(f32 total)
{
    for (u32 c = 0; c < 4; ++c) {
        f32 sum = 0.0f;
        for (u32 i = 0; i < count; ++i)
            sum += weights[i][c];
        // A channel summing to 0 is left as is rather than divided by zero.
        if (sum != 0.0f)
            for (u32 i = 0; i < count; ++i)
                weights[i][c] *= total / sum;
    }
}

void FilterTaps::set(FilterDraw& draw) const
{
    // At least one vector is sent even with no taps (the zeroed first entry), while the count
    // still says 0.
    const u32 n = std::max(count, 1u);
    draw.set(FilterParam::SampleOffsets, &offsets[0][0], n);
    draw.set(FilterParam::SampleWeights, &weights[0][0], n);
    draw.set(FilterParam::Param0, f32(count), 0.0f, 0.0f, 0.0f);
}

FilterTaps FilterTaps::box4x4(f32 texelWidth, f32 texelHeight)
{
    FilterTaps t;
    for (f32 y : {-1.0f, 1.0f})
        for (f32 x : {-1.0f, 1.0f})
            t.add(x * texelWidth, y * texelHeight, 0.25f);
    return t;
}

FilterTaps FilterTaps::grid(u32 side, f32 width, f32 height)
{
    FilterTaps t;
    side = std::clamp(side, 1u, 4u);
    // Example: side 2 and width 0.1 give offsets (x + 0.5) / 2 - 0.5 = ±0.25, times 0.1 = ±0.025,
    // each with weight 1/4.
    const f32 w = 1.0f / f32(side * side);
    for (u32 y = 0; y < side; ++y)
        for (u32 x = 0; x < side; ++x)
            t.add(((f32(x) + 0.5f) / f32(side) - 0.5f) * width, ((f32(y) + 0.5f) / f32(side) - 0.5f) * height, w);
    return t;
}

FilterTaps FilterTaps::gaussian(u32 taps, f32 radius, f32 dx, f32 dy)
{
    FilterTaps t;
    // taps | 1 rounds an even count up to odd (4 becomes 5); the clamp to 15 keeps it odd and
    // under kMax.
    taps = std::clamp(taps | 1u, 1u, kMax - 1);
    const s32 half = s32(taps / 2);
    // Example: 5 taps, radius 2: half 2, step 1, sigma 2/3, samples at -2 to 2. The 1e-3 floor on
    // sigma keeps radius 0 from dividing by zero.
    const f32 step = half > 0 ? std::max(radius, 0.0f) / f32(half) : 0.0f;
    const f32 sigma = std::max(radius / 3.0f, 1e-3f);
    for (s32 i = -half; i <= half; ++i) {
        const f32 at = f32(i) * step;
        t.add(at * dx, at * dy, std::exp(-0.5f * at * at / (sigma * sigma)));
    }
    t.normalise();
    return t;
}
