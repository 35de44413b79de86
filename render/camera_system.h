#pragma once
// The camera system: eight viewports, each a region of the frame (or of a render target) drawn
// through one camera unit into one scene of the frame. Its move, after the units have moved and
// before the render system records, lays the regions out and takes every viewport's camera
// matrices for the frame; the render system then records each drawable viewport as a scene
// (setupViewport) and clears what no viewport covers with mBlankColor.
#include "foundation/system.h"
#include "render/camera_viewport.h"

class cTrans;

class sCamera : public cSystem {
    QT_SYSTEM_BODY(sCamera)

public:
    using Viewport = CameraViewport;
    static constexpr u32 kViewports = 8;

    sCamera();

    // Every viewport back to its first state (no camera, not active).
    void cleanup() override;
    // The region layout and the frame update of every viewport.
    void move() override;
    void addProperties(RkPropertyList& list) override;

    Viewport& viewport(u32 index) { return mViewport[index % kViewports]; }
    const Viewport& viewport(u32 index) const { return mViewport[index % kViewports]; }

    // ---- what the render system asks
    // Drawn this frame: active, with a camera, a target and a region that is not empty.
    bool viewportActive(u32 index) const;
    // The scene number (0-7) the viewport records into.
    u32 viewportScene(u32 index) const { return viewport(index).mSceneNo & 7; }
    // The part of the frame a drawable main-screen viewport covers; false for the others.
    bool viewportScreenRegion(u32 index, RdRect* region) const;
    // Into a recorder that has begun the viewport's scene: the region as viewport, the camera
    // and the fog. The first recorder also records the target, the region as scissor and the
    // clears the viewport asks for, at the start of the scene.
    void setupViewport(u32 index, cTrans& trans);
    // The scene images asked of the viewport for the render system's current frame.
    u32 viewportImageRequests(u32 index) const;
    // Whether the viewport draws with distance fog.
    bool fogActive(u32 index) const { return index < kViewports && mViewport[index].fogActive(); }

    // A shift of every camera by a part of a pixel for the coming frames (frame capture uses it
    // for anti-aliasing); it adds to the shift of the two-frame anti-aliasing mode.
    void setSubPixelOffset(f32 x, f32 y);
    // Frame capture's motion blur, for the coming frames: every camera is drawn `viewBlur` frames
    // back in time (between its last two world steps), and skinned objects `worldBlur` frames
    // back (the shader system's joint blend). 0 and 0 end it.
    void setCaptureBlur(f32 viewBlur, f32 worldBlur);
    f32 viewBlur() const { return mViewBlur; }
    f32 worldBlur() const { return mWorldBlur; }
    // The render size the viewports were laid out for.
    u32 renderWidth() const { return mRenderWidth; }
    u32 renderHeight() const { return mRenderHeight; }

    // Published members.
    u32 mBlankColor = 0xFF000000; // the screen no viewport covers
    bool mPause = false;          // the previous-frame matrices stay as they are
    Viewport mViewport[kViewports];

private:
    f32 mSubPixelX = 0.0f, mSubPixelY = 0.0f;
    f32 mViewBlur = 0.0f, mWorldBlur = 0.0f;
    u32 mRenderWidth = 1280, mRenderHeight = 720;
    s32 mFogParamSlot = -1, mFogColorSlot = -1;
};
