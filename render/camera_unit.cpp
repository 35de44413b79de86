/*
 * Builds a camera unit's matrices. The view matrix looks from the eye to the target along the up
 * vector, and any of the three that is not finite is swapped for a fallback first. The projection
 * comes straight from the lens members. addProperties publishes the seven members under "Camera",
 * after the base unit's own.
 */
#include "render/camera_unit.h"

#include "foundation/math_view.h"
#include "foundation/property.h"

RK_REGISTER_ABSTRACT_CLASS(uCamera, cUnit)

namespace {

// A point that is not a number stands at `fallback` instead.
RkVec3 finiteOr(const RkVec3& v, const RkVec3& fallback) { return rkIsFinite(v) ? v : fallback; }

} // namespace

RkMatrix44 uCamera::viewMatrix() const
{
    const RkVec3 eye = finiteOr(eyePosition(), {0, 0, 0});
    // The eye's fallback is settled first because the target's fallback is built from it: a target
    // that is not finite puts the camera looking one unit down -z from its eye.
    const RkVec3 target = finiteOr(targetPosition(), eye + RkVec3{0, 0, -1});
    return rkLookAt(eye, target, finiteOr(mCameraUp, {0, 1, 0}));
}

RkMatrix44 uCamera::projectionMatrix() const { return rkPerspectiveFov(mFov, mAspect, mNearPlane, mFarPlane); }

void uCamera::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    list.addGroup("Camera");
    list.add("mCameraPos", RK_PT_VECTOR3, &mCameraPos, this);
    list.add("mTargetPos", RK_PT_VECTOR3, &mTargetPos, this);
    list.add("mCameraUp", RK_PT_VECTOR3, &mCameraUp, this);
    list.add("mNearPlane", RK_PT_F32, &mNearPlane, this);
    list.add("mFarPlane", RK_PT_F32, &mFarPlane, this);
    list.add("mFov", RK_PT_F32, &mFov, this);
    list.add("mAspect", RK_PT_F32, &mAspect, this);
    list.addGroupEnd();
}
