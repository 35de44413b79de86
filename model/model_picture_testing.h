#pragma once
// For the picture tests of models: the units a test places, lit by a warm key light, a cool fill
// and a sky-and-ground ambient term, seen through one camera on llvmpipe.
#include <functional>

#include "foundation/math_vector.h"
#include "render/gl/lit_surface_testing.h"
#include "render/golden_image_testing.h"

class sUnit;

struct ModelPictureView {
    ModelPictureView(const RkVec3& from, const RkVec3& at) : eye(from), target(at) {}

    RkVec3 eye;
    RkVec3 target;
    f32 fov = 40; // degrees, vertical
    u32 frames = 3;
    // Called before each frame's moves with the frame's number (from 0).
    std::function<void(u32 frame)> beforeFrame;
};

// The lights, the camera and what `place` adds (on line 2) moved and drawn for view.frames
// frames; the picture of the last one. The units are gone when it returns, so resources they
// hold can be released then.
GoldenImage modelPicture(LitSurfaceStage& stage, const ModelPictureView& view, const std::function<void(sUnit&)>& place);
