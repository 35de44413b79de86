#include "model/cube_map_lights.h"

#include <algorithm>

#include "foundation/math_euler.h"
#include "foundation/math_view.h"
#include "foundation/property.h"

RK_REGISTER_CLASS(uCuboidCubeMapLight, uCubeMapLight)

namespace {

constexpr f32 kDegrees = kRkPi / 180.0f;

f32 face(f32 distance) { return std::max(rkFiniteOr(distance, 0.0f), 0.0f); }

} // namespace

f32 uCuboidCubeMapLight::depthInside(const RkVec3& point) const
{
    // Into the box's own axes: the inverse rotation of the offset from the centre.
    const RkVec3 q = rkRotate(point - mCenter, rkConjugate(rkNormalize(mQuat)));
    const f32 depth[3] = {std::min(face(mRightFace) - q.x, q.x + face(mLeftFace)),
                          std::min(face(mTopFace) - q.y, q.y + face(mBottomFace)),
                          std::min(face(mFrontFace) - q.z, q.z + face(mBackFace))};
    const f32 d = std::min({depth[0], depth[1], depth[2]});
    return std::isfinite(d) ? d : -1.0f;
}

f32 uCuboidCubeMapLight::weightAt(const RkVec3& point) const
{
    const f32 depth = depthInside(point);
    if (depth < 0.0f)
        return 0.0f;
    const f32 decay = rkFiniteOr(mDecayStart, 0.0f);
    return decay > 0.0f ? std::min(depth / decay, 1.0f) : 1.0f;
}

bool uCuboidCubeMapLight::regionTouches(const RkVec3& center, f32 radius) const
{
    // Outside by more than the radius along one axis: the sphere misses the box.
    return depthInside(center) > -radius;
}

void uCuboidCubeMapLight::adjustCenter()
{
    const RkVec3 middle{0.5f * (face(mRightFace) - face(mLeftFace)), 0.5f * (face(mTopFace) - face(mBottomFace)),
                        0.5f * (face(mFrontFace) - face(mBackFace))};
    mCenter += rkRotate(middle, rkNormalize(mQuat));
    mRightFace = mLeftFace = 0.5f * (face(mRightFace) + face(mLeftFace));
    mTopFace = mBottomFace = 0.5f * (face(mTopFace) + face(mBottomFace));
    mFrontFace = mBackFace = 0.5f * (face(mFrontFace) + face(mBackFace));
}

RkVec3 uCuboidCubeMapLight::angles() const
{
    return rkMatrixToEuler(RK_EULER_XYZ, rkQuatToMatrix(rkNormalize(mQuat))) * (1.0f / kDegrees);
}

void uCuboidCubeMapLight::setAngles(const RkVec3& degrees)
{
    if (rkIsFinite(degrees))
        mQuat = rkQuatFromMatrix(rkEulerToMatrix(RK_EULER_XYZ, degrees * kDegrees));
}

void uCuboidCubeMapLight::addProperties(RkPropertyList& list)
{
    uCubeMapLight::addProperties(list);
    list.addGroup("Cuboid");
    list.add("mCenter", RK_PT_VECTOR3, &mCenter, this);
    list.addAccessor("mAngle", RK_PT_VECTOR3, RK_PA_NOSAVE, this, rkGetter<&uCuboidCubeMapLight::angles>,
                     rkSetter<&uCuboidCubeMapLight::setAngles>);
    list.add("mQuat", RK_PT_QUATERNION, &mQuat, this);
    list.add("mTopFace", RK_PT_F32, &mTopFace, this);
    list.add("mBottomFace", RK_PT_F32, &mBottomFace, this);
    list.add("mFrontFace", RK_PT_F32, &mFrontFace, this);
    list.add("mBackFace", RK_PT_F32, &mBackFace, this);
    list.add("mLeftFace", RK_PT_F32, &mLeftFace, this);
    list.add("mRightFace", RK_PT_F32, &mRightFace, this);
    list.addEvent("Adjust center", this, [](RkObject* o) { static_cast<uCuboidCubeMapLight*>(o)->adjustCenter(); });
    list.add("mDecayStart", RK_PT_F32, &mDecayStart, this);
    list.addGroupEnd();
}
