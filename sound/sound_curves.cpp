/*
 * Evaluates a piecewise-linear curve at x by walking the points in order and interpolating between
 * the last point taken and the next valid one.
 */
#include "sound/sound_curves.h"

#include <cmath>

f32 soundCurveAt(f32 x, f32 first, f32 last, const SoundCurvePoint* points, u32 count)
{
    if (!(x > 0.0f))
        return first;
    if (x >= 1.0f)
        return last;
    f32 fromX = 0.0f, fromValue = first;
    for (u32 i = 0; i < count && points; ++i) {
        const SoundCurvePoint& p = points[i];
        // Skipped: points not strictly after the last one taken, at or beyond 1, or with a
        // non-finite value.
        if (!(p.position > fromX) || !(p.position < 1.0f) || !std::isfinite(p.value))
            continue;
        if (x <= p.position)
            return fromValue + (p.value - fromValue) * (x - fromX) / (p.position - fromX);
        fromX = p.position;
        fromValue = p.value;
    }
    // With first 1, last 0 and point (0.5, 0.8), x 0.75 gives 0.8 - 0.8 * 0.25 / 0.5 = 0.4.
    return fromValue + (last - fromValue) * (x - fromX) / (1.0f - fromX);
}
