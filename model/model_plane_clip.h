#pragma once
// A model cut by a plane: with mEnableClip only the part on the side mPlaneNormal points to
// (the world points p with mPlaneNormal . p >= mPlaneOffset) is drawn, in every pass.
#include "model/model_unit.h"

class uModelPlaneClip : public uModel {
    RK_CLASS(uModelPlaneClip)

public:
    void addProperties(RkPropertyList& list) override;

    bool mEnableClip = false;
    RkVec3 mPlaneNormal{0, 1, 0};
    f32 mPlaneOffset = 0;

protected:
    bool clipPlane(const TransCamera& camera, f32 (&plane)[4]) const override;
};

// The world plane normal . p = offset (kept side: where the normal points) as the clip-space
// plane of a camera whose world-to-clip matrix is `viewProjection`; false when that matrix has
// no inverse or the plane is not finite.
bool modelClipSpacePlane(const RkVec3& normal, f32 offset, const RkMatrix44& viewProjection, f32 (&plane)[4]);
