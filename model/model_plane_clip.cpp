/*
 * Registers the plane-clipped model unit and lists its clip settings as editable properties. It
 * also converts the unit's world plane into the clip space of whichever camera asks. clipPlane
 * reports no plane when clipping is off or the conversion fails.
 */
#include "model/model_plane_clip.h"

#include <cmath>

#include "foundation/property.h"
#include "render/commands/trans_camera.h"

RK_REGISTER_CLASS(uModelPlaneClip, uModel)

void uModelPlaneClip::addProperties(RkPropertyList& list)
{
    uModel::addProperties(list);
    list.addGroup("ClipPlane");
    list.add("mEnableClip", RK_PT_BOOL, &mEnableClip, this);
    list.add("mPlaneNormal", RK_PT_VECTOR3, &mPlaneNormal, this);
    list.add("mPlaneOffset", RK_PT_F32, &mPlaneOffset, this);
    list.addGroupEnd();
}

bool uModelPlaneClip::clipPlane(const TransCamera& camera, f32 (&plane)[4]) const
{
    return mEnableClip && modelClipSpacePlane(mPlaneNormal, mPlaneOffset, camera.view * camera.projection, plane);
}

bool modelClipSpacePlane(const RkVec3& normal, f32 offset, const RkMatrix44& viewProjection, f32 (&plane)[4])
{
    RkMatrix44 inverse;
    if (!rkInverse(viewProjection, inverse))
        return false;
    // A world point p is (p, 1) = c * inverse for its clip point c, so the world plane w
    // meets c as inverse * w.
    const f32 world[4] = {normal.x, normal.y, normal.z, -offset};
    for (int i = 0; i < 4; ++i) {
        plane[i] = 0;
        for (int j = 0; j < 4; ++j)
            plane[i] += inverse.m[i][j] * world[j];
        // Any non-finite coefficient fails the whole call, with the plane left partly written, so
        // callers must go by the return value.
        if (!std::isfinite(plane[i]))
            return false;
    }
    return true;
}
