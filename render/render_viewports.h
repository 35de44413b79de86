#pragma once
// Where the draw phase learns which scenes to record: the camera system's viewports. The render
// system asks the camera system unless another source is set (a tool, or a test).
#include "render/device/device_types.h"

class cTrans;

class RenderViewports {
public:
    static constexpr u32 kViewports = 8;

    virtual ~RenderViewports() = default;
    // Drawn this frame (active, with a region that is not empty).
    virtual bool active(u32 index) const = 0;
    // The scene number (0-7) the viewport records into.
    virtual u32 scene(u32 index) const = 0;
    // Sets the viewport's camera, region and clears into a recorder that has begun its scene.
    virtual void setup(u32 index, cTrans& trans) = 0;
    // The part of the frame an active viewport draws; false for viewports that draw elsewhere
    // (into a render target). What no viewport covers is cleared with the blank colour.
    virtual bool screenRegion(u32 index, RdRect* region) const = 0;
    // The colour of the screen no viewport covers (0xAARRGGBB).
    virtual u32 blankColor() const = 0;
    // The scene images (SCENE_IMAGE_*) asked of a main-screen viewport for this frame.
    virtual u32 imageRequests(u32) const { return 0; }
    // What a stored colour value of 1 stands for in the viewport's scene (its tone-map range).
    virtual f32 toneMapRange(u32) const { return 1.0f; }
    // The depth and stencil values the viewport's scene starts with; false when it keeps what
    // the depth surface holds.
    virtual bool depthClear(u32, f32* z, u32* stencil) const
    {
        *z = 1.0f;
        *stencil = 0;
        return true;
    }
};

// The camera system's viewports (none while there is no camera system).
RenderViewports& renderCameraViewports();
