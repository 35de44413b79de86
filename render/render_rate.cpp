/*
 * Turns a measured replay duration into a rate, keeping the previous one on bad input.
 */
#include "render/render_rate.h"

#include <cmath>

f32 renderReplayRate(s64 ticks, s64 frequency, f32 previous)
{
    if (ticks <= 0 || frequency <= 0)
        return previous;
    f32 rate = f32(f64(frequency) / f64(ticks));
    return std::isfinite(rate) ? rate : previous;
}
