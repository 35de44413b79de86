/*
 * Registers each shadow light with the light system's one instance, when there is one, and removes
 * it again on destruction through the system pointer recorded for it. takesPart defers to
 * rkLightTakesPart.
 */
#include "model/shadow_light.h"

#include "foundation/property.h"
#include "model/light_system.h"

RK_REGISTER_ABSTRACT_CLASS(uShadowLight, cUnit)

uShadowLight::uShadowLight()
{
    if (sLight::sInstance)
        sLight::sInstance->addShadowLight(this);
}

uShadowLight::~uShadowLight()
{
    // A light that the system never accepted keeps a null mpSystem, so it is never removed.
    if (mpSystem)
        mpSystem->removeShadowLight(this);
}

bool uShadowLight::takesPart(u32 scene) const { return rkLightTakesPart(*this, scene); }

void uShadowLight::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    list.addGroup("ShadowLight");
    list.add("mGroup", RK_PT_U32, &mGroup, this);
    list.add("mIntensity", RK_PT_F32, &mIntensity, this);
    rkAddAnchorUnit<uShadowLight, &uShadowLight::mParent>(list, "mpParent", this);
    list.add("mParentNo", RK_PT_S32, &mParent.mJoint, this);
    list.addGroupEnd();
}
