#pragma once
// Reading a cut of a camera list at a frame: the pose between two baked frames.
#include "render/camera_list.h"

struct CameraPose {
    RkVec3 position;
    RkVec3 target;
    RkVec3 up;
    f32 fov = 60.0f;
};

// `frame` brought inside a cut of `frames` frames (at least one): not a number gives 0; with
// `repeat` it wraps into [0, frames), otherwise it is held within [0, frames - 1].
f32 rkCameraCutFrame(f32 frame, u32 frames, bool repeat);

// The pose of a cut (at least one frame) at `frame`, brought inside the cut first. Frame
// i = floor(frame) blends into i + 1 (wrapping to 0) by the fraction: position, target and field
// of view linearly, the orientation along the shorter arc. The up vector is the orientation
// applied to +y; the target lies along the orientation's -z at the blended distance from the
// position (a distance of 0 counts as 1, so the camera still looks along its orientation).
CameraPose rkSampleCameraCut(const rCameraList::Cut& cut, f32 frame, bool repeat);
