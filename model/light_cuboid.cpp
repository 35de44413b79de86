/*
 * Measures points against a turned box: each query first takes the point into the box's axes, then
 * compares it with the face distances, read through face() so that negative or non-finite faces
 * act as 0. adjustCenter and the angle accessors change mCenter, the faces and mQuat in place;
 * mQuat is normalized at each use, not when stored.
 */
#include "model/light_cuboid.h"

#include <algorithm>
#include <limits>

#include "foundation/math_euler.h"
#include "foundation/math_view.h"
#include "model/light_falloff.h"

namespace {

constexpr f32 kDegrees = kRkPi / 180.0f;

// -2 and NaN both give 0, so a bad face collapses the box on that side.
f32 face(f32 distance) { return std::max(rkFiniteOr(distance, 0.0f), 0.0f); }

} // namespace

RkVec3 LightCuboid::local(const RkVec3& point) const
{
    // The inverse rotation of the offset from the centre.
    return rkRotate(point - mCenter, rkConjugate(rkNormalize(mQuat)));
}

f32 LightCuboid::depthInside(const RkVec3& point) const
{
    const RkVec3 q = local(point);
    // With faces of 1, q.x = 0.25 gives min(0.75, 1.25) = 0.75 on x; the smallest of the three
    // axes wins.
    const f32 depth[3] = {std::min(face(mRightFace) - q.x, q.x + face(mLeftFace)),
                          std::min(face(mTopFace) - q.y, q.y + face(mBottomFace)),
                          std::min(face(mFrontFace) - q.z, q.z + face(mBackFace))};
    const f32 d = std::min({depth[0], depth[1], depth[2]});
    return std::isfinite(d) ? d : -1.0f;
}

f32 LightCuboid::distanceOutside(const RkVec3& point) const
{
    const RkVec3 q = local(point);
    auto out = [](f32 v, f32 low, f32 high) { return std::max({low - v, v - high, 0.0f}); };
    const RkVec3 o{out(q.x, -face(mLeftFace), face(mRightFace)), out(q.y, -face(mBottomFace), face(mTopFace)),
                   out(q.z, -face(mBackFace), face(mFrontFace))};
    const f32 d = rkLength(o);
    return std::isfinite(d) ? d : std::numeric_limits<f32>::infinity();
}

void LightCuboid::adjustCenter()
{
    const RkVec3 middle{0.5f * (face(mRightFace) - face(mLeftFace)), 0.5f * (face(mTopFace) - face(mBottomFace)),
                        0.5f * (face(mFrontFace) - face(mBackFace))};
    // Right 3 and left 1 move the centre 1 along the box's x axis and make both faces 2.
    mCenter += rkRotate(middle, rkNormalize(mQuat));
    mRightFace = mLeftFace = 0.5f * (face(mRightFace) + face(mLeftFace));
    mTopFace = mBottomFace = 0.5f * (face(mTopFace) + face(mBottomFace));
    mFrontFace = mBackFace = 0.5f * (face(mFrontFace) + face(mBackFace));
}

RkVec3 LightCuboid::angles() const
{
    return rkMatrixToEuler(RK_EULER_XYZ, rkQuatToMatrix(rkNormalize(mQuat))) * (1.0f / kDegrees);
}

void LightCuboid::setAngles(const RkVec3& degrees)
{
    // Angles that are not finite leave mQuat unchanged.
    if (rkIsFinite(degrees))
        mQuat = rkQuatFromMatrix(rkEulerToMatrix(RK_EULER_XYZ, degrees * kDegrees));
}
