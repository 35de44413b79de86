#include "app/mob_ring.h"

#include <algorithm>
#include <cmath>

std::vector<MobSpot> mobRing(u32 count, f32 radius, f32 interval)
{
    std::vector<MobSpot> spots;
    if (!std::isfinite(radius) || !std::isfinite(interval) || radius < 0.0f || interval <= 0.0f)
        return spots;
    count = std::min(count, kMaxMobs);
    spots.reserve(count);
    constexpr f64 kTurn = 6.283185307179586;
    for (u32 ring = 0; spots.size() < count; ++ring) {
        const f64 r = f64(radius) + f64(ring) * f64(interval);
        // A ring of radius 0 holds one copy at the centre.
        const u32 fit = r > 0.0 ? u32(std::clamp(std::floor(kTurn * r / f64(interval)), 1.0, f64(kMaxMobs))) : 1u;
        const u32 here = std::min<u32>(fit, count - u32(spots.size()));
        // Odd rings start half a step on, so neighbours on adjacent rings do not line up.
        const f64 start = (ring & 1) ? 0.5 : 0.0;
        for (u32 i = 0; i < here; ++i) {
            const f64 a = kTurn * (f64(i) + start) / f64(fit);
            MobSpot spot;
            spot.pos = RkVec3(f32(r * std::sin(a)), 0.0f, f32(r * std::cos(a)));
            spot.yaw = f32(a + kTurn / 2); // facing back toward the centre
            spots.push_back(spot);
        }
    }
    return spots;
}
