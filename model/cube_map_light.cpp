/*
 * Implements the cube-map ambient lights: the base light adds the cube map's nine lighting
 * coefficients to a model's harmonics, scaled by the colour, the SH factor and a regional weight.
 * In the base class the weight is 1 and the region test passes everywhere. The point and capsule
 * variants override both, fading between mStart and mEnd measured from a point or from a segment.
 * reaches asks only the region test, while addHarmonics also needs a cube-kind texture and a
 * positive weight. The map is held through the resource system, so the destructor lets go of it by
 * setting null.
 */
#include "model/cube_map_lights.h"

#include "foundation/property.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"
#include "resource/resource_system.h"

RK_REGISTER_CLASS(uCubeMapLight, uLight)
RK_REGISTER_CLASS(uPointCubeMapLight, uCubeMapLight)
RK_REGISTER_CLASS(uCapsuleCubeMapLight, uCubeMapLight)

uCubeMapLight::~uCubeMapLight() { setCubeMap(nullptr); }

void uCubeMapLight::setCubeMap(rTexture* texture) { rkHoldResource(mpCubeMap, texture); }

f32 uCubeMapLight::weightAt(const RkVec3&) const { return 1.0f; }

bool uCubeMapLight::regionTouches(const RkVec3&, f32) const { return true; }

bool uCubeMapLight::reaches(const LightTarget& target, const LightView&) const
{
    // A non-finite or negative radius counts as 0, so the test falls back to the centre alone.
    return regionTouches(target.center, std::max(rkFiniteOr(target.radius, 0.0f), 0.0f));
}

void uCubeMapLight::addHarmonics(const LightTarget& target, const LightView&, f32 dimming, LightHarmonics& out) const
{
    // A texture that is not of cube kind is skipped, the same as a missing one.
    if (!mpCubeMap || mpCubeMap->kind() != tex::KIND_CUBE)
        return;
    const f32 weight = weightAt(target.center) * dimming;
    // Written as !(weight > 0) so that a NaN weight adds nothing, as does a dimming of 0.
    if (!(weight > 0.0f))
        return;
    const RkVec3 c = color();
    RkVec3 scale;
    for (int i = 0; i < 3; ++i)
        scale[i] = rkFiniteOr(c[i] * mFactor[i], 0.0f) * weight;
    out.addCoefficients(mpCubeMap->lighting(), scale);
}

void uCubeMapLight::addProperties(RkPropertyList& list)
{
    uLight::addProperties(list);
    list.addGroup("CubeMap");
    rkAddResourceMember(list, "mpCubeMap", &mpCubeMap, this);
    list.addGroupEnd();
    list.addGroup("SH Factor");
    // The three factors edit mFactor's components, which scale the coefficients channel by
    // channel.
    list.add("FactorR", RK_PT_F32, &mFactor.x, this);
    list.add("FactorG", RK_PT_F32, &mFactor.y, this);
    list.add("FactorB", RK_PT_F32, &mFactor.z, this);
    list.addGroupEnd();
}

f32 uPointCubeMapLight::weightAt(const RkVec3& point) const
{
    // With mStart 1 and mEnd 10, a point 1 away gets the full weight and a point 10 away gets
    // none.
    return LightRange::make(mStart, mEnd).fade(rkDistance(point, mPos));
}

bool uPointCubeMapLight::regionTouches(const RkVec3& center, f32 radius) const
{
    // The sphere's nearest point must lie closer than the range end. For example, a centre 12 away
    // with radius 3 gives 9 < 10, so the sphere is reached.
    return rkDistance(center, mPos) - radius < LightRange::make(mStart, mEnd).end();
}

void uPointCubeMapLight::addProperties(RkPropertyList& list)
{
    uCubeMapLight::addProperties(list);
    list.addGroup("Point");
    list.add("mPos", RK_PT_VECTOR3, &mPos, this);
    list.add("mStart", RK_PT_F32, &mStart, this);
    list.add("mEnd", RK_PT_F32, &mEnd, this);
    list.addGroupEnd();
}

f32 uCapsuleCubeMapLight::weightAt(const RkVec3& point) const
{
    return LightRange::make(mStart, mEnd).fade(rkDistanceToSegment(point, mPosA, mPosB));
}

bool uCapsuleCubeMapLight::regionTouches(const RkVec3& center, f32 radius) const
{
    // The same test as the point light, measured to the nearest point of segment mPosA-mPosB.
    return rkDistanceToSegment(center, mPosA, mPosB) - radius < LightRange::make(mStart, mEnd).end();
}

void uCapsuleCubeMapLight::addProperties(RkPropertyList& list)
{
    uCubeMapLight::addProperties(list);
    list.addGroup("Capsule");
    list.add("mPosA", RK_PT_VECTOR3, &mPosA, this);
    list.add("mPosB", RK_PT_VECTOR3, &mPosB, this);
    list.add("mStart", RK_PT_F32, &mStart, this);
    list.add("mEnd", RK_PT_F32, &mEnd, this);
    list.addGroupEnd();
}
