/*
 * Feeds the sky colour and the reverse (ground) colour, both scaled by dimming, into the ambient
 * harmonics, and publishes the reverse colour and direction for editing.
 */
#include "model/hemisphere_light.h"

#include "foundation/property.h"

RK_REGISTER_CLASS(uHemiSphereLight, uLight)

RkVec3 uHemiSphereLight::reverseColor() const { return scaledColor(mRevColor); }

void uHemiSphereLight::addHarmonics(const LightTarget&, const LightView&, f32 dimming, LightHarmonics& out) const
{
    // Target and view play no part, so every model gets the same sky and ground.
    out.addSkyAndGround(rkLightDirection(mDir, {0, 1, 0}), color() * dimming, reverseColor() * dimming);
}

void uHemiSphereLight::addProperties(RkPropertyList& list)
{
    uLight::addProperties(list);
    list.addGroup("HemiSphere");
    list.add("mRevColor", RK_PT_FLOAT4, &mRevColor, this);
    list.add("mDir", RK_PT_VECTOR3, &mDir, this);
    list.addGroupEnd();
}
