#include "render/free_camera.h"

#include <cmath>

#include "foundation/math_quaternion.h"
#include "foundation/math_view.h"
#include "foundation/property.h"

RK_REGISTER_CLASS(uFreeCamera, uCamera)

namespace {

constexpr f32 kTurnPerPixel = 0.005f;  // radians a pixel of mouse movement turns the camera
constexpr f32 kPanPerPixel = 0.0015f;  // of the distance to the target, per pixel
constexpr f32 kDollyPerNotch = 0.9f;   // the distance to the target shrinks by this per wheel notch
// The view never turns closer to straight up or down than this (its cosine with the up vector).
constexpr f32 kMaxUpCosine = 0.9985f;

RkVec3 turned(const RkVec3& v, const RkVec3& axis, f32 angle) { return rkRotate(v, rkQuatAxisAngle(axis, angle)); }

} // namespace

uCoord* uFreeCamera::parent() const { return mParent.get<uCoord>(); }
uCoord* uFreeCamera::target() const { return mTarget.get<uCoord>(); }

RkVec3 uFreeCamera::eyePosition() const
{
    const uCoord* unit = parent();
    return unit && unit->isAlive() ? rkTransformPoint(mCameraPos, unit->getJointMatrix(mParentNo)) : mCameraPos;
}

RkVec3 uFreeCamera::targetPosition() const
{
    const uCoord* unit = target();
    return unit && unit->isAlive() ? rkTransformPoint(mTargetPos, unit->getJointMatrix(mTargetNo)) : mTargetPos;
}

void uFreeCamera::move()
{
    CameraControlInput input;
    if (mControlPad && rkReadCameraControl(input))
        steer(input);
}

void uFreeCamera::steer(const CameraControlInput& input)
{
    if (!rkIsFinite(mCameraPos) || !rkIsFinite(mTargetPos))
        return;
    // The camera's axes in the space its position and target are given in.
    const RkMatrix44 frame = rkLookAtFrame(mCameraPos, mTargetPos, rkIsFinite(mCameraUp) ? mCameraUp : RkVec3{0, 1, 0});
    const RkVec3 right = frame.axis(0), up = frame.axis(1), forward = -frame.axis(2);
    const RkVec3 worldUp = rkNormalize(rkIsFinite(mCameraUp) && rkLength(mCameraUp) > kRkEpsilon ? mCameraUp : RkVec3{0, 1, 0});
    f32 distance = rkDistance(mCameraPos, mTargetPos);
    if (!(distance > kRkEpsilon))
        distance = 1.0f;

    const f32 step = mControlSpeed * input.speedScale * (std::isfinite(mDeltaTime) ? mDeltaTime : 1.0f);
    RkVec3 shift = right * input.moveRight + up * input.moveUp + forward * input.moveForward;
    shift *= step;

    // Mouse movement to the right turns the view to the right; looking, a movement down lowers
    // the view; orbiting, it raises the camera (the scene turns as if grabbed).
    const f32 yaw = -f32(input.mouseX) * kTurnPerPixel, pitch = f32(input.mouseY) * kTurnPerPixel;
    // Turns `v` (from one point to the other) about the up vector and up or down by `raise`,
    // never closer to straight up or down than kMaxUpCosine.
    auto turn = [&](RkVec3 v, f32 raise) {
        v = turned(v, worldUp, yaw);
        const f32 length = rkLength(v);
        const RkVec3 axis = rkCross(v, worldUp);
        if (!(length > kRkEpsilon) || !(rkLength(axis) > kRkEpsilon * length))
            return v;
        const f32 limit = std::asin(kMaxUpCosine);
        const f32 elevation = std::asin(rkClamp(rkDot(v / length, worldUp), -1.0f, 1.0f));
        const f32 wanted = rkClamp(elevation + raise, -limit, limit);
        return turned(v, axis, wanted - elevation);
    };
    if (input.look && (yaw != 0 || pitch != 0))
        mTargetPos = mCameraPos + turn(mTargetPos - mCameraPos, -pitch);
    else if (input.orbit && (yaw != 0 || pitch != 0))
        mCameraPos = mTargetPos + turn(mCameraPos - mTargetPos, pitch);
    if (input.pan)
        shift += (right * -f32(input.mouseX) + up * f32(input.mouseY)) * (distance * kPanPerPixel);
    if (input.wheel != 0) {
        // Towards the target, never onto it or through it.
        const f32 closer = std::max(distance * std::pow(kDollyPerNotch, f32(input.wheel)), std::max(mNearPlane, 0.01f));
        const RkVec3 away = rkNormalize(mCameraPos - mTargetPos);
        if (rkLength(away) > 0.5f && std::isfinite(closer))
            mCameraPos = mTargetPos + away * closer;
    }
    if (rkIsFinite(shift)) {
        mCameraPos += shift;
        mTargetPos += shift;
    }
}

void uFreeCamera::addProperties(RkPropertyList& list)
{
    uCamera::addProperties(list);
    list.addGroup("Control");
    list.add("mControlPad", RK_PT_BOOL, &mControlPad, this);
    list.add("mControlSpeed", RK_PT_F32, &mControlSpeed, this);
    list.addGroupEnd();
    list.addGroup("Coord");
    list.addAccessor(
        "mpParent", RK_PT_CLASSREF, RK_PA_REFERENCE, this,
        [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = static_cast<uFreeCamera*>(o)->parent(); },
        [](RkObject* o, const void* in) {
            static_cast<uFreeCamera*>(o)->setParent(rkCast<uCoord>(*static_cast<RkObject* const*>(in)));
        });
    list.add("mParentNo", RK_PT_S32, &mParentNo, this);
    list.addAccessor(
        "mpTarget", RK_PT_CLASSREF, RK_PA_REFERENCE, this,
        [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = static_cast<uFreeCamera*>(o)->target(); },
        [](RkObject* o, const void* in) {
            static_cast<uFreeCamera*>(o)->setTarget(rkCast<uCoord>(*static_cast<RkObject* const*>(in)));
        });
    list.add("mTargetNo", RK_PT_S32, &mTargetNo, this);
    list.addGroupEnd();
}
