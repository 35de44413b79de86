/*
 * Implements ToneMapExposure's arithmetic, passing every setting through finiteOr so a non-finite
 * one falls back to a default.
 */
#include "filter/tone_map_adaptation.h"

#include <algorithm>
#include <cmath>

namespace {

f32 finiteOr(f32 value, f32 fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

f32 ToneMapExposure::expected(f32 measured) const
{
    return std::isfinite(measured) ? measured : 1.0f / midGray;
}

f32 ToneMapExposure::adapt(f32 current, f32 measured, f32 frames) const
{
    const f32 target = expected(measured);
    f32 l = finiteOr(current, target);
    if (std::isfinite(frames) && frames > 0.0f) {
        const f32 s = std::clamp(finiteOr(target > l ? brightSensitivity : darkSensitivity, 0.0f), 0.0f, 1.0f);
        // With s = 0.05 over 2 frames, 0.95^2 = 0.9025 of the gap remains; s = 1 jumps straight to
        // the target.
        const f32 left = s >= 1.0f ? 0.0f : std::pow(1.0f - s, frames);
        l = target + (l - target) * left;
    }
    const f32 low = std::max(finiteOr(minLuminance, 0.0f), 0.0f);
    // high is never below low, so the clamp's bounds stay ordered.
    const f32 high = std::max(finiteOr(maxLuminance, low), low);
    return std::clamp(l, low, high);
}

f32 ToneMapExposure::adjust(f32 luminance) const
{
    const f32 low = std::max(finiteOr(minLuminance, 0.0f), 0.0f);
    const f32 high = finiteOr(maxLuminance, low);
    if (!(high > low))
        return luminance;
    const f32 a = std::log(low + 1.0f), b = std::log(high + 1.0f);
    // Maps log(L + 1) to 0..1 between min and max, so L at min gives 0 and L at max gives 1. The
    // curve's output is mapped back the same way.
    const f32 x = (std::log(std::max(luminance, 0.0f) + 1.0f) - a) / (b - a);
    return std::exp(adjustCurve.evaluate(x) * (b - a) + a) - 1.0f;
}

f32 ToneMapExposure::factor(f32 luminance) const
{
    const f32 scaled = midGray * luminance;
    // A NaN gives 1000, the same factor as the 0.001 floor.
    return std::isnan(scaled) ? 1000.0f : 1.0f / std::max(scaled, 0.001f);
}
