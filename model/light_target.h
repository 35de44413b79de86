#pragma once
// What the light selection is told about the model it lights and the view it is drawn in. The
// model unit hands its world bounding sphere and its light groups (mLightGroup); the view comes
// from the recorder the model draws into.
#include "foundation/math_matrix.h"

struct LightTarget {
    RkVec3 center;                // the world bounding sphere
    f32 radius = 0.0f;
    u32 lightGroup = 0xFFFFFFFFu; // lights reach it only when their mGroup shares a bit
};

struct LightView {
    u32 scene = 0;               // the scene being recorded (0 to 7)
    RkVec3 eye;                  // where the camera stands
    RkVec3 forward{0, 0, -1};    // the direction it looks (unit)

    // The scene and camera of a recorder's state block, from its world-to-camera matrix.
    static LightView fromCamera(u32 scene, const RkMatrix44& view);
};
