#pragma once
// A camera placed by hand, by a timeline or by the user. Attached to a coordinate unit (and one
// of its joints), its position is taken in that joint's space; its target point can follow
// another unit's joint the same way. With mControlPad set, the mouse and keyboard steer it
// (render/camera_control.h):
//   W/S, A/D, E/Q (or the arrow keys, Page Up/Down)  forward/back, left/right, up/down
//   Shift, Control                                   four times faster, four times slower
//   left drag                                        orbit around the target
//   right drag                                       look around from the position
//   middle drag                                      pan sideways
//   wheel                                            move towards or away from the target
// mControlSpeed is the distance a held key moves the camera in one frame of 1/30 s.
#include "render/camera_control.h"
#include "render/camera_unit.h"
#include "scene/coord_unit.h"

class uFreeCamera : public uCamera {
    RK_CLASS(uFreeCamera)

public:
    void move() override;
    RkVec3 eyePosition() const override;
    RkVec3 targetPosition() const override;
    void addProperties(RkPropertyList& list) override;

    // The units followed while they are alive; null otherwise.
    uCoord* parent() const;
    void setParent(uCoord* unit) { mParent = cUnitHandle(unit); }
    uCoord* target() const;
    void setTarget(uCoord* unit) { mTarget = cUnitHandle(unit); }

    // Moves the camera by one frame of `input` (what move() does with the installed reader's).
    void steer(const CameraControlInput& input);

    // Published members.
    bool mControlPad = false;   // the user's mouse and keyboard steer the camera
    f32 mControlSpeed = 0.1f;   // world units a held key moves it per frame
    s32 mParentNo = -1;         // joint of the parent the position follows; negative: its world matrix
    s32 mTargetNo = -1;         // joint of the target unit the target point follows

private:
    cUnitHandle mParent;
    cUnitHandle mTarget;
};
