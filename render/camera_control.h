#pragma once
// What steers a free camera: this frame's movement keys, mouse movement and drags. The input
// systems live above the render layer, so the shell installs the reader that fills it
// (app/camera_control_input.cpp); without one, free cameras stay where they are put.
#include "foundation/types.h"

struct CameraControlInput {
    // -1 to 1: right, up and forward along the camera's own axes.
    f32 moveRight = 0, moveUp = 0, moveForward = 0;
    // Scales the movement: faster or slower with the modifier keys.
    f32 speedScale = 1;
    // This frame's mouse movement in pixels and wheel notches (towards the user is negative).
    s32 mouseX = 0, mouseY = 0, wheel = 0;
    // Which drag the mouse movement makes: orbit around the target, look around from the
    // position, or pan both sideways.
    bool orbit = false, look = false, pan = false;
};

using CameraControlReader = bool (*)(CameraControlInput& out);

// The reader free cameras take their input from; null removes it.
void rkSetCameraControlReader(CameraControlReader reader);
// Fills `out`; false (and `out` untouched) when no reader is installed or it has nothing.
bool rkReadCameraControl(CameraControlInput& out);
