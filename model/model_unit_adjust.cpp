// The model unit's pose adjustment: the waist sinking on tilted ground and the joint solvers.
#include <algorithm>
#include <cmath>

#include "model/joint_pose_solver.h"
#include "model/model_unit.h"
#include "model/motion_player.h"

namespace {

// The plane (normal, distance) of world space in the space `world` maps from. A point p there
// lands on p.x axis 0 + p.y axis 1 + p.z axis 2 + translation, so no inverse is needed: the
// normal there is the world normal's dot with each axis, rescaled to unit length.
RkVec4 planeInto(const RkVec4& plane, const RkMatrix44& world)
{
    const RkVec3 n = plane.xyz();
    const RkVec3 normal{rkDot(n, world.axis(0)), rkDot(n, world.axis(1)), rkDot(n, world.axis(2))};
    const f32 length = rkLength(normal);
    if (!(length > kRkEpsilon))
        return plane;
    return RkVec4(normal / length, (plane.w - rkDot(n, world.translation())) / length);
}

} // namespace

void uModel::moveWaistAdjust()
{
    const f32 tilt = 1 - rkDot(rkNormalize(mBasePlane.xyz()), RkVec3{0, 1, 0});
    const f32 target = mWaistAdjustCurve.evaluate(std::max(tilt, 0.0f)) * mWaistAdjustFactor - mWaistOffset;
    const f32 step = std::max(mWaistAdjustSpeed, 0.0f) * mDeltaTime;
    if (std::isfinite(target))
        mWaistAdjust += std::clamp(target - mWaistAdjust, -step, step);
}

void uModel::adjustPose()
{
    JointSolverSettings settings;
    settings.waistDrop = mWaistAdjust;
    settings.basePlane = planeInto(RkVec4(rkNormalize(mBasePlane.xyz()), mBasePlane.w), worldMatrix());
    settings.heelHeight = mHeelHeight;
    settings.ankleAdjust = mAnkleAdjust;
    settings.footAdjust = mFootAdjust;
    settings.rotInverseWeight = mRotInverseWeight;
    settings.translated = &mpMotionPlayer->translated();
    solveJoints(mJoint, *mpModel, settings, mPosed, mJointOrigin);
    for (u32 i = 0; i < mJoint.size(); ++i)
        mJoint[i].mLocal = mPosed[i].poseMatrix();
}
