#pragma once
// The free cameras' steering from the keyboard and the mouse (the mapping is in
// render/free_camera.h). The main object installs it with rkSetCameraControlReader.
#include "render/camera_control.h"

// False when neither input system exists.
bool appReadCameraControl(CameraControlInput& out);
