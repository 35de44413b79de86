#include "model/shadow_lights.h"

#include <algorithm>

#include "model/light_falloff.h"

RK_REGISTER_CLASS(uPointShadowLight, uShadowLight)
RK_REGISTER_CLASS(uCapsuleShadowLight, uShadowLight)
RK_REGISTER_CLASS(uSpotShadowLight, uShadowLight)
RK_REGISTER_CLASS(uCuboidShadowLight, uShadowLight)

namespace {

constexpr f32 kDegrees = kRkPi / 180.0f;

void addRange(RkPropertyList& list, RkObject* owner, f32* start, f32* end)
{
    list.add("mStart", RK_PT_F32, start, owner);
    list.add("mEnd", RK_PT_F32, end, owner);
}

} // namespace

f32 rkShadowFade(f32 distance, f32 start, f32 end)
{
    start = rkFiniteOr(start, 0.0f);
    end = std::isnan(end) ? start : std::max(end, start);
    if (!(distance <= end))
        return 0.0f; // beyond the end, or not a number
    if (distance <= start)
        return 1.0f;
    return rkClamp(1.0f - (distance - start) / (end - start), 0.0f, 1.0f);
}

// ---- point

f32 uPointShadowLight::strengthAt(const RkVec3& point) const
{
    return mIntensity * rkShadowFade(rkDistance(point, mParent.point(mPos)), mStart, mEnd);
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
    const f32 d = rkDistanceToSegment(point, mParent.point(mPosA), mParent.point(mPosB));
    return mIntensity * rkShadowFade(d, mStart, mEnd);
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
    const f32 cone = rkClamp(rkFiniteOr(mCone, 0.0f), 0.0f, 360.0f);
    if (cone <= 0.0f)
        return 0.0f;
    const RkVec3 apex = worldPosition();
    const f32 d = rkDistance(point, apex);
    const f32 m = rkShadowFade(d, mStart, mEnd);
    if (m <= 0.0f)
        return 0.0f;
    const f32 c = d > 0.0f ? rkDot(worldDirection(), point - apex) / d : 1.0f;
    const f32 outer = std::cos(0.5f * cone * kDegrees);
    if (!(c >= outer))
        return 0.0f;
    const f32 spread = rkClamp(rkFiniteOr(mSpread, 0.0f), 0.0f, cone);
    // A spread too narrow to divide by is a hard edge: inside the cone is fully inside.
    const f32 inner = std::cos(0.5f * (cone - spread) * kDegrees);
    const f32 edge = inner - outer > kLightMinConeSpan ? rkClamp((c - outer) / (inner - outer), 0.0f, 1.0f) : 1.0f;
    return mIntensity * m * edge;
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
    const RkVec3 p = mParent.localPoint(point);
    const f32 depth = depthInside(p);
    const f32 s = depth >= 0.0f ? -depth : distanceOutside(p);
    const f32 start = rkFiniteOr(mStart, 0.0f) - std::max(rkFiniteOr(mDecayStart, 0.0f), 0.0f);
    // Distances are measured from the fade's start, so a start inside the box fades alike.
    return mIntensity * rkShadowFade(s - start, 0.0f, rkFiniteOr(mEnd, start) - start);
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
