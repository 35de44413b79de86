#include "model/light_falloff.h"

#include <algorithm>
#include <limits>

namespace {

constexpr f32 kDegrees = kRkPi / 180.0f;

} // namespace

f32 rkFiniteOr(f32 value, f32 fallback) { return std::isfinite(value) ? value : fallback; }

LightRange LightRange::make(f32 start, f32 end)
{
    LightRange r;
    r.start = rkFiniteOr(start, 0.0f);
    if (std::isnan(end))
        end = r.start;
    // An infinite end divides to 0: the light never fades.
    r.inverse = 1.0f / std::max(end - r.start, kLightMinRange);
    return r;
}

f32 LightRange::fade(f32 distance) const
{
    const f32 t = (distance - start) * inverse;
    // A distance that is not a number (from a position that is not one) is out of reach.
    return std::isnan(t) ? 0.0f : 1.0f - rkClamp(t, 0.0f, 1.0f);
}

f32 LightRange::end() const
{
    return inverse > 0.0f ? start + 1.0f / inverse : std::numeric_limits<f32>::infinity();
}

LightCone LightCone::make(f32 coneDegrees, f32 spreadDegrees)
{
    const f32 cone = rkClamp(rkFiniteOr(coneDegrees, 0.0f), 0.0f, 360.0f);
    const f32 spread = rkClamp(rkFiniteOr(spreadDegrees, 0.0f), 0.0f, cone);
    LightCone c;
    c.cosOuter = std::cos(0.5f * cone * kDegrees);
    const f32 inner = std::cos(0.5f * (cone - spread) * kDegrees);
    c.scale = 1.0f / std::max(inner - c.cosOuter, kLightMinConeSpan);
    return c;
}

f32 LightCone::factor(f32 cosAngle) const { return rkClamp((cosAngle - cosOuter) * scale, 0.0f, 1.0f); }

RkVec3 rkLightDirection(const RkVec3& v, const RkVec3& fallback)
{
    const f32 length = rkLength(v);
    if (!std::isfinite(length) || length < kRkEpsilon)
        return fallback;
    return v / length;
}

f32 rkDistanceToSegment(const RkVec3& p, const RkVec3& a, const RkVec3& b)
{
    const RkVec3 ab = b - a;
    const f32 lengthSq = rkDot(ab, ab);
    const f32 t = lengthSq > 0.0f ? rkClamp(rkDot(p - a, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
    return rkDistance(p, a + ab * t);
}

bool rkSphereTouchesCone(const RkVec3& center, f32 radius, const RkVec3& apex, const RkVec3& axis, f32 cosHalf)
{
    const RkVec3 v = center - apex;
    const f32 distance = rkLength(v);
    if (distance <= radius)
        return true;
    // In the plane of the axis and the centre: along the axis t, away from it q. The nearest
    // point of the cone's surface lies on the edge ray (cos, sin) unless it is the apex.
    const f32 c = rkClamp(cosHalf, -1.0f, 1.0f), s = std::sqrt(1.0f - c * c);
    const f32 t = rkDot(v, axis);
    const f32 q = std::sqrt(std::max(distance * distance - t * t, 0.0f));
    const f32 side = q * c - t * s; // distance * sin(angle off the axis - half-angle)
    if (side <= 0.0f)
        return true; // the centre lies inside the cone
    if (t * c + q * s < 0.0f)
        return false; // the apex is nearest, and it lies outside the sphere
    return side <= radius;
}
