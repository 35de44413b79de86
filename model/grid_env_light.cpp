/*
 * Applies a grid resource as an ambient light. weightAt and reaches use the point's distance
 * outside the grid's box, and addHarmonics adds the blended sample at the model's centre, scaled
 * by colour, weight and dimming. The grid is held through the resource system and released in the
 * destructor.
 */
#include "model/grid_env_light.h"

#include <algorithm>

#include "foundation/property.h"
#include "model/grid_env_light_data.h"
#include "resource/resource_property.h"
#include "resource/resource_system.h"

RK_REGISTER_CLASS(uGridEnvLight, uLight)

uGridEnvLight::~uGridEnvLight() { setGrid(nullptr); }

void uGridEnvLight::setGrid(rGridEnvLight* grid) { rkHoldResource(mpGridEnvLight, grid); }

f32 uGridEnvLight::weightAt(const RkVec3& point) const
{
    if (!mpGridEnvLight || mpGridEnvLight->empty())
        return 0.0f;
    const f32 outside = mpGridEnvLight->distanceOutside(point);
    if (!(outside > 0.0f))
        return outside == 0.0f ? 1.0f : 0.0f; // inside, or not a number
    const f32 radius = rkFiniteOr(mAffectiveRadius, 0.0f);
    // The weight falls off linearly: 0.5 outside the box with mAffectiveRadius 2 gives 0.75. A
    // radius of 0 or less cuts the light off at the box.
    return radius > 0.0f ? 1.0f - std::min(outside / radius, 1.0f) : 0.0f;
}

bool uGridEnvLight::reaches(const LightTarget& target, const LightView&) const
{
    if (!mpGridEnvLight || mpGridEnvLight->empty())
        return false;
    const f32 outside = mpGridEnvLight->distanceOutside(target.center);
    const f32 radius = std::max(rkFiniteOr(target.radius, 0.0f), 0.0f);
    // The second test lets a sphere that overlaps the box pass even when mAffectiveRadius is 0.
    return outside - radius < std::max(rkFiniteOr(mAffectiveRadius, 0.0f), 0.0f) || outside <= radius;
}

void uGridEnvLight::addHarmonics(const LightTarget& target, const LightView&, f32 dimming, LightHarmonics& out) const
{
    const f32 weight = weightAt(target.center) * dimming;
    if (!(weight > 0.0f))
        return;
    // A positive weight means weightAt found a non-empty grid, so mpGridEnvLight is set here.
    const LightHarmonics sample = mpGridEnvLight->sampleAt(target.center);
    out.addCoefficients(&sample.c[0][0], color() * weight);
}

void uGridEnvLight::addProperties(RkPropertyList& list)
{
    uLight::addProperties(list);
    list.addGroup("GridEnvLight");
    list.add("mAffectiveRadius", RK_PT_F32, &mAffectiveRadius, this);
    rkAddResourceMember(list, "mpGridEnvLight", &mpGridEnvLight, this);
    list.addGroupEnd();
}
