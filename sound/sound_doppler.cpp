/*
 * Turns one frame's distance change into a radial speed, and a radial speed into a pitch shift in
 * cents. Either function returns 0 for input that would make its result undefined.
 */
#include "sound/sound_doppler.h"

#include <cmath>

f32 dopplerRadialSpeed(f32 distanceChange, f32 fps, f32 deltaTime)
{
    if (!(deltaTime > 0.0f) || !(fps > 0.0f) || !std::isfinite(deltaTime) || !std::isfinite(fps))
        return 0.0f;
    const f32 v = distanceChange * fps / deltaTime;
    return std::isfinite(v) ? v : 0.0f;
}

f32 dopplerShiftCents(f32 v, f32 c, f32 scaler, f32 masterScaler)
{
    if (!(scaler > 0.0f) || !(c > 0.0f) || !std::isfinite(c) || !std::isfinite(v))
        return 0.0f;
    // With v = -0.95c, c + v = 0.05c is below 0.1c, so the ratio c / approach is held at 10.
    const f32 approach = c + v > 0.1f * c ? c + v : 0.1f * c;
    const f32 cents = 1200.0f * std::log2(c / approach) * masterScaler * scaler;
    return std::isfinite(cents) ? cents : 0.0f;
}
