/*
 * Gives the cuboid cube-map light its region: weight and reach both come from depthInside, the
 * point's depth inside the box (negative outside). mDecayStart sets how deep a point must be
 * before the weight reaches 1.
 */
#include "model/cube_map_lights.h"

#include <algorithm>

#include "foundation/property.h"
#include "model/light_falloff.h"

RK_REGISTER_CLASS(uCuboidCubeMapLight, uCubeMapLight)

f32 uCuboidCubeMapLight::weightAt(const RkVec3& point) const
{
    const f32 depth = depthInside(point);
    if (depth < 0.0f)
        return 0.0f;
    const f32 decay = rkFiniteOr(mDecayStart, 0.0f);
    // For example, a depth of 0.5 with mDecayStart 2 gives a weight of 0.25.
    return decay > 0.0f ? std::min(depth / decay, 1.0f) : 1.0f;
}

bool uCuboidCubeMapLight::regionTouches(const RkVec3& center, f32 radius) const
{
    // Outside by more than the radius along one axis: the sphere misses the box.
    return depthInside(center) > -radius;
}

void uCuboidCubeMapLight::addProperties(RkPropertyList& list)
{
    uCubeMapLight::addProperties(list);
    list.addGroup("Cuboid");
    rkAddCuboidProperties(list, this);
    list.add("mDecayStart", RK_PT_F32, &mDecayStart, this);
    list.addGroupEnd();
}
