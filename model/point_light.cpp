/*
 * Gives the light system a direct light at the light's current world position, attenuated between
 * mStart and mEnd. It ignores the target and the view. It also publishes the position, anchor
 * unit, joint and attenuation in two property groups.
 */
#include "model/point_light.h"

#include "foundation/math_view.h"

RK_REGISTER_CLASS(uPointLight, uLight)

bool uPointLight::direct(const LightTarget&, const LightView&, DirectLight& out) const
{
    // Resets the output so any fields left unset hold their defaults.
    out = DirectLight{};
    out.position = worldPosition();
    out.range = LightRange::make(mStart, mEnd);
    // A position that is not finite, such as one the anchor makes NaN, yields false.
    return rkIsFinite(out.position);
}

void uPointLight::addProperties(RkPropertyList& list)
{
    uLight::addProperties(list);
    list.addGroup("Coord");
    list.add("mPos", RK_PT_VECTOR3, &mPos, this);
    rkAddAnchorUnit<uPointLight, &uPointLight::mParent>(list, "mpParent", this);
    list.add("mParentNo", RK_PT_S32, &mParent.mJoint, this);
    list.addGroupEnd();
    list.addGroup("Attenuation");
    list.add("mStart", RK_PT_F32, &mStart, this);
    list.add("mEnd", RK_PT_F32, &mEnd, this);
    list.addGroupEnd();
}
