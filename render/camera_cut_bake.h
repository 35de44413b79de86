#pragma once
// Keyed camera cuts and their baking into the frames of a camera list: the content builder's
// text source (tools/camera_list_writer.h) and the editable camera list (rCameraListXml) both
// describe a cut as keys of a camera position, a target point, a roll and a field of view, each
// easing towards the next key, and both bake them here.
#include <string>
#include <vector>

#include "render/camera_list.h"

// How a key's values move towards the next key's: at a steady rate, speeding up, slowing down,
// both, or held until the next key.
enum class CameraEase : u8 { Linear, In, Out, InOut, Step };

struct CameraCutKey {
    u32 frame = 0;
    RkVec3 position;
    RkVec3 target;
    f32 roll = 0.0f;  // degrees; positive turns the camera's up vector towards its right
    f32 fov = 60.0f;  // degrees
    CameraEase ease = CameraEase::Linear;
};

// "linear", "in", "out", "inout", "step".
const char* rkCameraEaseName(CameraEase ease);
bool rkCameraEaseFromName(const char* name, CameraEase& out);
// The eased share of the way from one key to the next at share `t` (0 to 1) of the time.
f32 rkCameraEase(CameraEase ease, f32 t);

// The orientation of a camera at `position` looking at `target` with +y up, rolled by `roll`
// degrees (render/camera_list_format.h tells what an orientation turns).
RkQuat rkCameraOrientation(const RkVec3& position, const RkVec3& target, f32 roll);

// The frames 0 to the last key's frame of a cut keyed at `keys`. False, with `error` saying
// which key is at fault, when there is no key, the frames do not ascend, a value is not a finite
// number, a camera stands on its target or the cut would be too long.
bool rkBakeCameraCut(const std::vector<CameraCutKey>& keys, u32 fovType, rCameraList::Cut& out, std::string& error);
