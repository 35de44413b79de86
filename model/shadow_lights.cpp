/*
 * Computes each shadow-light shape's strength at a world point as mIntensity times a 0 to 1 fade.
 * LightRange applies that fade to a distance measured from the shape, placed through mParent, and
 * the spot also multiplies in LightCone's factor. addProperties publishes the base's fields, then
 * the shape's own group.
 */
#include "model/shadow_lights.h"

#include <algorithm>

#include "model/light_falloff.h"

RK_REGISTER_CLASS(uPointShadowLight, uShadowLight)
RK_REGISTER_CLASS(uCapsuleShadowLight, uShadowLight)
RK_REGISTER_CLASS(uSpotShadowLight, uShadowLight)
RK_REGISTER_CLASS(uCuboidShadowLight, uShadowLight)

namespace {

// mStart and mEnd are published under the same names by every shape.
void addRange(RkPropertyList& list, RkObject* owner, f32* start, f32* end)
{
    list.add("mStart", RK_PT_F32, start, owner);
    list.add("mEnd", RK_PT_F32, end, owner);
}

} // namespace

// ---- point

f32 uPointShadowLight::strengthAt(const RkVec3& point) const
{
    // mParent.point maps mPos into world space before the distance is taken.
    return mIntensity * LightRange::make(mStart, mEnd).fade(rkDistance(point, mParent.point(mPos)));
}

void uPointShadowLight::addProperties(RkPropertyList& list)
{
    uShadowLight::addProperties(list);
    list.addGroup("Point");
    list.add("mPos", RK_PT_VECTOR3, &mPos, this);
    addRange(list, this, &mStart, &mEnd);
    list.addGroupEnd();
}

// ---- capsule

f32 uCapsuleShadowLight::strengthAt(const RkVec3& point) const
{
    // The distance is to the nearest point of the segment, so both ends behave like point lights.
    const f32 d = rkDistanceToSegment(point, mParent.point(mPosA), mParent.point(mPosB));
    return mIntensity * LightRange::make(mStart, mEnd).fade(d);
}

void uCapsuleShadowLight::addProperties(RkPropertyList& list)
{
    uShadowLight::addProperties(list);
    list.addGroup("Capsule");
    list.add("mPosA", RK_PT_VECTOR3, &mPosA, this);
    list.add("mPosB", RK_PT_VECTOR3, &mPosB, this);
    addRange(list, this, &mStart, &mEnd);
    list.addGroupEnd();
}

// ---- spot

RkVec3 uSpotShadowLight::worldDirection() const
{
    return rkAimDirection(mParent.vector(mDir), mTargetMode, mTarget, mTargetPos, worldPosition());
}

f32 uSpotShadowLight::strengthAt(const RkVec3& point) const
{
    const RkVec3 apex = worldPosition();
    const f32 d = rkDistance(point, apex);
    const f32 m = LightRange::make(mStart, mEnd).fade(d);
    // Beyond mEnd the result is zero anyway, so this skips computing the aim direction.
    if (m <= 0.0f)
        return 0.0f;
    // The apex counts as on the axis.
    const f32 c = d > 0.0f ? rkDot(worldDirection(), point - apex) / d : 1.0f;
    return mIntensity * m * LightCone::make(mCone, mSpread).factor(c);
}

void uSpotShadowLight::addProperties(RkPropertyList& list)
{
    uShadowLight::addProperties(list);
    list.addGroup("Spot");
    list.add("mPos", RK_PT_VECTOR3, &mPos, this);
    list.add("mDir", RK_PT_VECTOR3, &mDir, this);
    list.add("mTargetPos", RK_PT_VECTOR3, &mTargetPos, this);
    list.add("mTargetMode", RK_PT_U32, &mTargetMode, this);
    rkAddAnchorUnit<uSpotShadowLight, &uSpotShadowLight::mTarget>(list, "mpTarget", this);
    list.add("mTargetNo", RK_PT_S32, &mTarget.mJoint, this);
    addRange(list, this, &mStart, &mEnd);
    list.add("mCone", RK_PT_F32, &mCone, this);
    list.add("mSpread", RK_PT_F32, &mSpread, this);
    list.addGroupEnd();
}

// ---- cuboid

f32 uCuboidShadowLight::strengthAt(const RkVec3& point) const
{
    // The point is brought into the parent's space, in which the box's axes lie.
    const RkVec3 p = mParent.localPoint(point);
    const f32 depth = depthInside(p);
    // s is negative inside, minus the depth to the nearest face, and the outward distance outside.
    const f32 s = depth >= 0.0f ? -depth : distanceOutside(p);
    // The fade starts mDecayStart inside the faces, and a negative mDecayStart counts as 0. With
    // mStart 0, mDecayStart 0.5 and mEnd 1, a point 0.25 deep has s -0.25, giving (1 + 0.25) / 1.5
    // = 0.8333.
    const f32 start = rkFiniteOr(mStart, 0.0f) - std::max(rkFiniteOr(mDecayStart, 0.0f), 0.0f);
    return mIntensity * LightRange::make(start, rkFiniteOr(mEnd, start)).fade(s);
}

void uCuboidShadowLight::addProperties(RkPropertyList& list)
{
    uShadowLight::addProperties(list);
    list.addGroup("Cuboid");
    rkAddCuboidProperties(list, this);
    addRange(list, this, &mStart, &mEnd);
    list.add("mDecayStart", RK_PT_F32, &mDecayStart, this);
    list.addGroupEnd();
}
