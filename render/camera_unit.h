#pragma once
// The camera unit: a position, a target point and an up vector in the world, and the lens (field
// of view, near and far planes, aspect). A viewport of the camera system (render/camera_system.h)
// draws the scene through it. Degenerate settings (an eye on its target, an up vector along the
// view, a near plane at or beyond the far one, a field of view of 0 or 180 degrees, values that
// are not numbers) still give finite matrices (foundation/math_view.h).
#include "foundation/math_matrix.h"
#include "scene/unit.h"

class uCamera : public cUnit {
    RK_ABSTRACT_CLASS(uCamera)

public:
    // World to camera space.
    virtual RkMatrix44 viewMatrix() const;
    // Camera to clip space at the camera's aspect (depth 0 at the near plane, 1 at the far one).
    virtual RkMatrix44 projectionMatrix() const;
    // Where the eye and the target point are in the world (an attached camera's follow its units).
    virtual RkVec3 eyePosition() const { return mCameraPos; }
    virtual RkVec3 targetPosition() const { return mTargetPos; }

    void addProperties(RkPropertyList& list) override;

    // Published members ("Camera").
    RkVec3 mCameraPos{0, 0, 5};
    RkVec3 mTargetPos{0, 0, 0};
    RkVec3 mCameraUp{0, 1, 0};
    f32 mNearPlane = 0.1f;
    f32 mFarPlane = 1000.0f;
    f32 mFov = 60.0f;           // degrees, vertical
    f32 mAspect = 16.0f / 9.0f; // width / height
};
