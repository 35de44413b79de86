/*
 * Gives every lit point one direct light from mDir, whatever the target or view, and publishes
 * mDir for editing.
 */
#include "model/infinite_light.h"

#include "foundation/property.h"

RK_REGISTER_CLASS(uInfiniteLight, uLight)

bool uInfiniteLight::direct(const LightTarget&, const LightView&, DirectLight& out) const
{
    out = DirectLight::fromDirection(rkLightDirection(mDir, {0, 1, 0}));
    // Always succeeds, since no target is out of this light's reach.
    return true;
}

void uInfiniteLight::addProperties(RkPropertyList& list)
{
    uLight::addProperties(list);
    list.addGroup("Infinite");
    list.add("mDir", RK_PT_VECTOR3, &mDir, this);
    list.addGroupEnd();
}
