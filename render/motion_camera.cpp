/*
 * Plays a camera list's cuts as a camera. place() samples the current cut at mFrame, adds the
 * offset and track vectors, applies roll, and copies the cut's field of view and field-of-view
 * type. move() calls place() first and then advances mFrame, wrapping, switching cut or holding as
 * mRepeat and mCutRepeat choose. projectionMatrix() reads the values that place() stored, so it
 * reflects the last placement.
 */
#include "render/motion_camera.h"

#include <cmath>

#include "foundation/math_quaternion.h"
#include "foundation/math_view.h"
#include "foundation/property.h"
#include "resource/resource_property.h"
#include "resource/resource_system.h"

RK_REGISTER_CLASS(uMotionCamera, uCamera)

uMotionCamera::~uMotionCamera() { setCameraList(nullptr); }

void uMotionCamera::setCameraList(rCameraList* list) { rkHoldResource(mpCameraList, list); }

bool uMotionCamera::place()
{
    // With no list, a missing cut or a cut without frames, the camera keeps its previous pose and
    // move() does not advance.
    const rCameraList::Cut* cut = mpCameraList ? mpCameraList->cut(mCut) : nullptr;
    if (!cut || cut->frames.empty())
        return false;
    const u32 frames = u32(cut->frames.size());
    // The frame is made valid for this cut before sampling, so a frame left over from a longer cut
    // is never read.
    mFrame = rkCameraCutFrame(mFrame, frames, mRepeat);
    mFovType = cut->fovType;
    const CameraPose pose = rkSampleCameraCut(*cut, mFrame, mRepeat);
    mCameraPos = pose.position + mOffsetPos + mTrackPos;
    mTargetPos = pose.target + mOffsetPos + mTrackTarget;
    mCameraUp = pose.up;
    if (mRoll != 0 && std::isfinite(mRoll))
        mCameraUp = rkRotate(pose.up, rkQuatAxisAngle(pose.target - pose.position, mRoll * 0.017453292f));
    mFov = pose.fov;
    return true;
}

void uMotionCamera::move()
{
    if (!moveFlag() || !place())
        return;
    // The list and cut are non-null here because place() returned true.
    const u32 frames = u32(mpCameraList->cut(mCut)->frames.size());
    mFrame += mSpeed * mDeltaTime;
    // A NaN frame fails the comparison too. With 10 frames, mFrame 9.5 and a step of 1, the frame
    // becomes 10.5, which goes back to 0 with mRepeat or stays at 9 without it.
    if (!(mFrame < f32(frames))) { // the end of the cut, or not a number
        if (mRepeat) {
            mFrame = 0.0f;
            if (!mCutRepeat)
                mCut = mCut + 1 < mpCameraList->cutCount() ? mCut + 1 : 0;
        } else {
            mFrame = f32(frames - 1);
        }
    }
    if (mTrackLink)
        mTrackTarget = mTrackPos;
}

RkMatrix44 uMotionCamera::projectionMatrix() const
{
    // A non-zero mFovType asks for a horizontal field of view.
    return rkPerspectiveFov(mFov + mZoom, mAspect, mNearPlane, mFarPlane, mFovType != 0);
}

void uMotionCamera::addProperties(RkPropertyList& list)
{
    uCamera::addProperties(list);
    list.addGroup("Resource");
    rkAddResourceMember(list, "mpCameraList", &mpCameraList, this);
    list.addGroupEnd();
    list.addGroup("Motion");
    list.add("mCut", RK_PT_U32, &mCut, this);
    list.add("mFrame", RK_PT_F32, &mFrame, this);
    list.add("mSpeed", RK_PT_F32, &mSpeed, this);
    list.add("mRepeat", RK_PT_BOOL, &mRepeat, this);
    list.add("mCutRepeat", RK_PT_BOOL, &mCutRepeat, this);
    list.add("mShowPath", RK_PT_BOOL, &mShowPath, this);
    list.add("mFovType", RK_PT_U32, &mFovType, this);
    list.addGroupEnd();
    list.addGroup("Offset");
    list.add("mOffsetPos", RK_PT_VECTOR3, &mOffsetPos, this);
    list.add("mTrackPos", RK_PT_VECTOR3, &mTrackPos, this);
    list.add("mTrackTarget", RK_PT_VECTOR3, &mTrackTarget, this);
    list.add("mTrackLink", RK_PT_BOOL, &mTrackLink, this);
    list.add("mZoom", RK_PT_F32, &mZoom, this);
    list.add("mRoll", RK_PT_F32, &mRoll, this);
    list.addGroupEnd();
}
