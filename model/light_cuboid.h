#pragma once
// A box about mCenter turned by mQuat, reaching mRightFace / mLeftFace along its +x / -x axis,
// mTopFace / mBottomFace along y and mFrontFace / mBackFace along z (negative faces count as 0).
// The cube-map cuboid light and the cuboid shadow light share it, with mDecayStart, their
// softening inside the faces, and the same published members.
#include "foundation/math_quaternion.h"
#include "foundation/property.h"

class LightCuboid {
public:
    // How far inside the box a point (in the box's parent space) lies: the distance to its
    // nearest face, negative outside (then the distance to the box along the axis it is furthest
    // out on); -1 for a box or point that is not finite.
    f32 depthInside(const RkVec3& point) const;
    // The straight distance from a point outside to the box (corners rounded); 0 inside.
    f32 distanceOutside(const RkVec3& point) const;
    // "Adjust center": the centre moves to the middle of the faces, opposite faces become equal.
    void adjustCenter();
    RkVec3 angles() const; // mQuat as Euler angles (XYZ) in degrees
    void setAngles(const RkVec3& degrees);

    RkVec3 mCenter;
    RkQuat mQuat;
    f32 mTopFace = 1.0f, mBottomFace = 1.0f;
    f32 mFrontFace = 1.0f, mBackFace = 1.0f;
    f32 mLeftFace = 1.0f, mRightFace = 1.0f;
    f32 mDecayStart = 0.0f;

private:
    // The point in the box's own axes, relative to its centre.
    RkVec3 local(const RkVec3& point) const;
};

// Publishes the box's members (mCenter, mAngle, mQuat, the six faces, "Adjust center") of `owner`,
// a class deriving from LightCuboid; mDecayStart is left to the caller's order.
template <class Owner> void rkAddCuboidProperties(RkPropertyList& list, Owner* owner)
{
    LightCuboid* box = owner;
    list.add("mCenter", RK_PT_VECTOR3, &box->mCenter, owner);
    list.addAccessor(
        "mAngle", RK_PT_VECTOR3, RK_PA_NOSAVE, owner,
        [](RkObject* o, void* out) { *static_cast<RkVec3*>(out) = static_cast<Owner*>(o)->angles(); },
        [](RkObject* o, const void* in) { static_cast<Owner*>(o)->setAngles(*static_cast<const RkVec3*>(in)); });
    list.add("mQuat", RK_PT_QUATERNION, &box->mQuat, owner);
    list.add("mTopFace", RK_PT_F32, &box->mTopFace, owner);
    list.add("mBottomFace", RK_PT_F32, &box->mBottomFace, owner);
    list.add("mFrontFace", RK_PT_F32, &box->mFrontFace, owner);
    list.add("mBackFace", RK_PT_F32, &box->mBackFace, owner);
    list.add("mLeftFace", RK_PT_F32, &box->mLeftFace, owner);
    list.add("mRightFace", RK_PT_F32, &box->mRightFace, owner);
    list.addEvent("Adjust center", owner, [](RkObject* o) { static_cast<Owner*>(o)->adjustCenter(); });
}
