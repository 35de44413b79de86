#pragma once
// The images of a scene drawn into the frame (a main-screen viewport): what post filters read
// and write, and what units draw for them before the scene's colour.
//
// The colour is drawn into the render system's colour surface; `color` is the texture a filter
// copies the colour surface's region into before reading it, `quarter` a quarter-size reduction
// of it. The depth and velocity images exist only when asked for in this frame (requestImages on
// the viewport, during the moves): units then draw them in pass ZTEXTURE, the depth image with
// priorities below kVelocityPriority, the velocity image from it on.
//
//   depth image     A8R8G8B8: the device depth z / w (0 near, 1 far) in 24 bits, r the highest
//                   byte; cleared to far (white) where nothing is drawn
//   velocity image  A16B16G16R16F: rg the movement of the surface since the previous frame in
//                   texture units (current - previous, +y down), a 1 where something was drawn
//                   and 0 where nothing was (filters derive those pixels from the camera)
#include "render/commands/trans.h"

// A scene's tone-map range as shaders read it: (1 / range, range, 0, 0), set at the scene's start
// when the range is not 1 (materials scale their colour by x; 0 means 1).
inline constexpr const char* kToneMapRangeParameter = "gLwToneMapRange";

enum : u32 {
    SCENE_IMAGE_DEPTH = 0x1,
    SCENE_IMAGE_VELOCITY = 0x2,
};

struct RenderSceneImage {
    // Priorities within pass ZTEXTURE: the depth image is drawn from 1, the velocity image from
    // kVelocityPriority + 1; each starts with its target and clear.
    static constexpr u32 kVelocityPriority = 0x80000;

    cTrans::Texture* color = nullptr;    // W x H, the frame's HDR format
    cTrans::Texture* quarter = nullptr;  // W/4 x H/4, same format
    cTrans::Texture* depth = nullptr;    // W x H; drawn only with SCENE_IMAGE_DEPTH in `drawn`
    cTrans::Texture* velocity = nullptr; // W x H; drawn only with SCENE_IMAGE_VELOCITY in `drawn`
    RdRect region{0, 0, 0, 0};           // where the scene lies in the frame
    u32 viewport = 0;                    // the camera system's viewport
    u32 drawn = 0;                       // SCENE_IMAGE_* drawn in this scene this frame
    // What a stored colour value of 1 stands for: the viewport's tone-map range (1 without tone
    // mapping). Linear light divided by it lands in the colour surface.
    f32 range = 1.0f;
};
