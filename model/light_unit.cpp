/*
 * Implements the light base: construction registers with the current light system, and destruction
 * leaves whichever system still holds it. color and scaledColor scale by mColor.w, flip the sign
 * with bit 2 and zero channels that are not finite numbers. reaches and addHarmonics both ask the
 * virtual direct where the light stands; the base direct answers false.
 */
#include "model/light_unit.h"

#include "foundation/property.h"
#include "model/light_anchor.h"
#include "model/light_system.h"

RK_REGISTER_ABSTRACT_CLASS(uLight, cUnit)

uLight::uLight(Kind kind) : mKind(kind)
{
    // A full list makes addLight fail quietly; the light then has no system and lights nothing.
    if (sLight::sInstance)
        sLight::sInstance->addLight(this);
}

uLight::~uLight()
{
    // mpSystem is null when the light was refused or when its system cleared the lists first.
    if (mpSystem)
        mpSystem->removeLight(this);
}

bool uLight::takesPart(u32 scene) const { return rkLightTakesPart(*this, scene); }

RkVec3 uLight::scaledColor(const RkVec4& rgb) const
{
    const f32 sign = (mAttr & ATTR_NEGATIVE) ? -1.0f : 1.0f;
    RkVec3 c;
    for (int i = 0; i < 3; ++i)
        c[i] = rkFiniteOr(rgb[i] * mColor.w * sign, 0.0f);
    return c;
}

RkVec3 uLight::color() const { return scaledColor(mColor); }

bool uLight::direct(const LightTarget&, const LightView&, DirectLight&) const { return false; }

bool uLight::reaches(const LightTarget& target, const LightView& view) const
{
    DirectLight d;
    if (!direct(target, view, d))
        return mKind == KIND_OTHER; // lights of other kinds answer for themselves
    return d.reaches(target.center, target.radius);
}

void uLight::addHarmonics(const LightTarget& target, const LightView& view, f32 dimming, LightHarmonics& out) const
{
    DirectLight d;
    // Without a placement the light adds nothing to the ambient term.
    if (direct(target, view, d))
        d.addHarmonics(target, color() * dimming, out);
}

void uLight::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    list.addGroup("Light");
    list.addAccessor("Kind", RK_PT_U8, RK_PA_READONLY | RK_PA_NOSAVE, this, rkGetter<&uLight::kindValue>, nullptr);
    list.add("mAttr", RK_PT_U8, &mAttr, this);
    list.add("mPriority", RK_PT_U16, &mPriority, this);
    list.add("mGroup", RK_PT_U32, &mGroup, this);
    list.add("mLightMask", RK_PT_FLOAT4, &mLightMask, this);
    list.add("mColor", RK_PT_FLOAT4, &mColor, this);
    list.addAccessor("mDiffuseFactor", RK_PT_F32, RK_PA_NOSAVE, this, rkGetter<&uLight::diffuseFactor>,
                     rkSetter<&uLight::setDiffuseFactor>);
    list.addGroupEnd();
}
