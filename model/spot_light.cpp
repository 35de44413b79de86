/*
 * Places the spot light and describes it to the lighting. worldDirection takes mDir, turned by the
 * parent's joint when mDirFollowsParent is set, or aims at the target by mTargetMode. direct fills
 * a DirectLight with position, axis, distance range and cone.
 */
#include "model/spot_light.h"

#include "foundation/math_view.h"

RK_REGISTER_CLASS(uSpotLight, uLight)

RkVec3 uSpotLight::worldDirection() const
{
    return rkAimDirection(mDirFollowsParent ? mParent.vector(mDir) : mDir, mTargetMode, mTarget, mTargetPos,
                          worldPosition());
}

bool uSpotLight::direct(const LightTarget&, const LightView&, DirectLight& out) const
{
    // Cleared first, so fields a spot light does not set keep their defaults.
    out = DirectLight{};
    out.position = worldPosition();
    out.axis = worldDirection();
    out.range = LightRange::make(mStart, mEnd);
    out.cone = LightCone::make(mCone, mSpread);
    // There is no light when the parent's joint yields a non-finite position.
    return rkIsFinite(out.position);
}

void uSpotLight::addProperties(RkPropertyList& list)
{
    uLight::addProperties(list);
    list.addGroup("Coord");
    list.add("mPos", RK_PT_VECTOR3, &mPos, this);
    list.add("mDir", RK_PT_VECTOR3, &mDir, this);
    list.add("mTargetPos", RK_PT_VECTOR3, &mTargetPos, this);
    list.add("mTargetMode", RK_PT_U32, &mTargetMode, this);
    rkAddAnchorUnit<uSpotLight, &uSpotLight::mParent>(list, "mpParent", this);
    list.add("mParentNo", RK_PT_S32, &mParent.mJoint, this);
    rkAddAnchorUnit<uSpotLight, &uSpotLight::mTarget>(list, "mpTarget", this);
    list.add("mTargetNo", RK_PT_S32, &mTarget.mJoint, this);
    list.addGroupEnd();
    list.addGroup("Attenuation");
    list.add("mStart", RK_PT_F32, &mStart, this);
    list.add("mEnd", RK_PT_F32, &mEnd, this);
    list.add("mCone", RK_PT_F32, &mCone, this);
    list.add("mSpread", RK_PT_F32, &mSpread, this);
    list.addGroupEnd();
}
