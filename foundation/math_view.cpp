#include "foundation/math_view.h"

#include <cmath>

#include "foundation/math_quaternion.h"

namespace {

// Lengths of cross products below this (of unit vectors) count as parallel: about 0.0057 degrees.
constexpr f32 kParallel = 1e-4f;

// A unit vector perpendicular to `back` that is as close to `up` as can be.
RkVec3 rightOf(const RkVec3& up, const RkVec3& back)
{
    const RkVec3 candidates[] = {rkNormalize(up), {0, 1, 0}, {0, 0, -1}};
    for (const RkVec3& candidate : candidates) {
        const RkVec3 right = rkCross(candidate, back);
        const f32 length = rkLength(right);
        if (length > kParallel && std::isfinite(length))
            return right / length;
    }
    return {1, 0, 0}; // not reached: -z and +y are never both parallel to one axis
}

} // namespace

RkMatrix44 rkLookAtFrame(const RkVec3& eye, const RkVec3& target, const RkVec3& up)
{
    RkVec3 back = eye - target;
    const f32 distance = rkLength(back);
    back = distance > kRkEpsilon && std::isfinite(distance) ? back / distance : RkVec3{0, 0, 1};
    const RkVec3 right = rightOf(up, back);
    const RkVec3 trueUp = rkCross(back, right);
    RkMatrix44 frame;
    frame.setRow(0, {right, 0});
    frame.setRow(1, {trueUp, 0});
    frame.setRow(2, {back, 0});
    frame.setRow(3, {eye, 1});
    return frame;
}

RkMatrix44 rkRigidInverse(const RkMatrix44& frame)
{
    RkMatrix44 inverse;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverse.m[r][c] = frame.m[c][r];
    const RkVec3 eye = frame.translation();
    for (int c = 0; c < 3; ++c)
        inverse.m[3][c] = -rkDot(eye, frame.axis(c));
    return inverse;
}

RkMatrix44 rkBlendViews(const RkMatrix44& from, const RkMatrix44& to, f32 t)
{
    const RkMatrix44 a = rkRigidInverse(from), b = rkRigidInverse(to);
    RkMatrix44 frame = rkQuatToMatrix(rkSlerp(rkQuatFromMatrix(a), rkQuatFromMatrix(b), t));
    const RkVec3 p = rkLerp(a.translation(), b.translation(), t);
    frame.m[3][0] = p.x, frame.m[3][1] = p.y, frame.m[3][2] = p.z;
    return rkRigidInverse(frame);
}

RkMatrix44 rkLookAt(const RkVec3& eye, const RkVec3& target, const RkVec3& up)
{
    return rkRigidInverse(rkLookAtFrame(eye, target, up));
}

RkMatrix44 rkPerspectiveFov(f32 fovDegrees, f32 aspect, f32 nearZ, f32 farZ, bool horizontalFov)
{
    const f32 fov = std::isnan(fovDegrees) ? kRkDefaultFov : rkClamp(fovDegrees, kRkMinFov, kRkMaxFov);
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
        aspect = 1.0f;
    if (!(nearZ >= kRkMinNearPlane) || !std::isfinite(nearZ))
        nearZ = kRkMinNearPlane;
    if (!(farZ > nearZ) || !std::isfinite(farZ))
        farZ = nearZ * kRkFarPlaneFallback;
    const f32 focal = 1.0f / std::tan(fov * 0.017453292f * 0.5f);
    const f32 xScale = horizontalFov ? focal : focal / aspect;
    const f32 yScale = horizontalFov ? focal * aspect : focal;
    // A far plane so close to the near one that the difference rounds away would divide by zero.
    f32 q = farZ / (farZ - nearZ);
    if (!std::isfinite(q))
        q = 1.0f / kRkEpsilon;
    RkMatrix44 m = RkMatrix44::zero();
    m.m[0][0] = xScale;
    m.m[1][1] = yScale;
    m.m[2][2] = -q;
    m.m[2][3] = -1.0f;
    m.m[3][2] = -q * nearZ;
    return m;
}

void rkFrustumPlanes(const RkMatrix44& viewProjection, RkVec4 (&planes)[6])
{
    // Clip space is -w <= x, y <= w and 0 <= z <= w; with row vectors, clip = p M, so each bound
    // is a combination of the matrix's columns.
    auto column = [&](int c) {
        return RkVec4{viewProjection.m[0][c], viewProjection.m[1][c], viewProjection.m[2][c], viewProjection.m[3][c]};
    };
    const RkVec4 x = column(0), y = column(1), z = column(2), w = column(3);
    const RkVec4 raw[6] = {w + x, w - x, w + y, w - y, z, w - z};
    for (int i = 0; i < 6; ++i) {
        const f32 length = rkLength(raw[i].xyz());
        planes[i] = length > kRkEpsilon && std::isfinite(length) ? raw[i] / length : RkVec4{0, 0, 0, 1};
    }
}

bool rkIsFinite(const RkMatrix44& m)
{
    for (const auto& row : m.m)
        for (f32 e : row)
            if (!std::isfinite(e))
                return false;
    return true;
}
