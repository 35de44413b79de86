/*
 * Evaluates one light source for a model: its strength at a point, its reach test and its share of
 * the ambient term. Infinite lights skip range and cone and light fully from their direction.
 */
#include "model/direct_light.h"

#include <algorithm>

DirectLight DirectLight::fromDirection(const RkVec3& towardLight)
{
    DirectLight d;
    d.infinite = true;
    d.position = towardLight * kInfiniteDistance;
    d.axis = -towardLight;
    return d;
}

f32 DirectLight::strengthAt(const RkVec3& p) const
{
    if (infinite)
        return 1.0f;
    const RkVec3 v = p - position;
    const f32 distance = rkLength(v);
    // A point at the light's position counts as on the axis (along = 1), which avoids dividing by
    // a zero distance.
    const f32 along = distance > kRkEpsilon ? rkDot(v, axis) / distance : 1.0f;
    return range.fade(distance) * cone.factor(along);
}

bool DirectLight::reaches(const RkVec3& center, f32 radius) const
{
    if (infinite)
        return true;
    radius = std::max(rkFiniteOr(radius, 0.0f), 0.0f);
    if (rkDistance(center, position) - radius >= range.end())
        return false;
    // A cosOuter at or below -1 means the cone covers every direction, so the cone test is
    // skipped.
    return cone.cosOuter <= -1.0f || rkSphereTouchesCone(center, radius, position, axis, cone.cosOuter);
}

void DirectLight::addHarmonics(const LightTarget& target, const RkVec3& color, LightHarmonics& out) const
{
    if (infinite) {
        out.addDirectional(-axis, color);
        return;
    }
    const f32 strength = strengthAt(target.center);
    if (strength <= 0.0f)
        return;
    const RkVec3 v = position - target.center;
    const f32 distance = rkLength(v);
    const f32 radius = std::max(rkFiniteOr(target.radius, 0.0f), 0.0f);
    f32 directional = distance > kRkEpsilon ? 1.0f : 0.0f;
    // This is the part of the light that keeps its direction. For example, a light 2 away from the
    // centre of a model of radius 4 gives 0.5.
    if (radius > 0.0f)
        directional = std::min(distance / radius, 1.0f);
    out.addDirectional(rkLightDirection(v, {0, 1, 0}), color * strength, directional);
}
