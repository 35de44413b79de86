#pragma once
// The camera record of a recorder's state block: what a scene or sub-scene is seen through,
// this frame and the frame before (for motion blur), and the shader parameters setting it fills.
#include "foundation/math_matrix.h"

enum TransCameraParam : u32 {
    TRANS_CAMERA_VIEW,
    TRANS_CAMERA_VIEW_I,
    TRANS_CAMERA_PROJ,
    TRANS_CAMERA_PROJ_I,
    TRANS_CAMERA_VIEW_PROJ,
    TRANS_CAMERA_VIEW_PROJ_I,
    TRANS_CAMERA_PREV_VIEW,
    TRANS_CAMERA_PREV_PROJ,
    TRANS_CAMERA_PREV_VIEW_PROJ,
    TRANS_CAMERA_PARAMS
};

// The shader parameter of each, by name ("gLwView", ...).
extern const char* const kTransCameraParamNames[TRANS_CAMERA_PARAMS];

struct TransCamera {
    RkMatrix44 view, projection;                 // row-vector matrices: world to camera, camera to clip
    RkMatrix44 previousView, previousProjection; // the same one frame earlier
};

// A row-vector matrix as the four registers shaders read it by (`v * M` in GLSL takes each
// register as a column).
void transMatrixRegisters(const RkMatrix44& m, f32 (&registers)[16]);
