#pragma once
// A viewport of the camera system ("sCamera::Viewport"): a region of the frame, or of a render
// target, drawn through one camera into one scene of the frame, with its clears, tone-map and fog
// values, and the camera's matrices of this frame and the one before, kept for motion blur.
#include <atomic>

#include "foundation/math_matrix.h"
#include "render/device/device_types.h"
#include "scene/unit_handle.h"

class rRenderTargetTexture;
class uCamera;

class CameraViewport : public RkObject {
    RK_CLASS(CameraViewport)

public:
    enum : u32 {
        ATTR_MAIN_SCREEN = 0x01, // draws into the frame; otherwise into mpRenderTarget
        ATTR_CLEAR_COLOR = 0x02,
        ATTR_CLEAR_DEPTH = 0x04, // depth and stencil
        ATTR_FIT_ASPECT = 0x10,  // the camera's aspect follows the region
        ATTR_DEFAULT = ATTR_MAIN_SCREEN | ATTR_CLEAR_COLOR | ATTR_CLEAR_DEPTH | ATTR_FIT_ASPECT,
    };
    // Region layouts (mMode): the whole base rectangle, the region as set, halves and quarters.
    enum : u8 {
        LAYOUT_FULL = 0, LAYOUT_FREE = 1, LAYOUT_UPPER = 2, LAYOUT_LOWER = 3, LAYOUT_LEFT = 4, LAYOUT_RIGHT = 5,
        LAYOUT_UPPER_LEFT = 6, LAYOUT_LOWER_LEFT = 7, LAYOUT_UPPER_RIGHT = 8, LAYOUT_LOWER_RIGHT = 9,
    };

    CameraViewport() = default;
    ~CameraViewport() override;
    CameraViewport(const CameraViewport&) = delete;
    CameraViewport& operator=(const CameraViewport&) = delete;

    void addProperties(RkPropertyList& list) override;
    // Back to the state of a new viewport (its number stays); lets go of the target.
    void reset();

    // The camera drawn through: the debug camera while it is alive, else mpCamera while alive.
    uCamera* camera() const;
    uCamera* mainCamera() const;
    void setCamera(uCamera* camera);
    uCamera* testCamera() const;
    void setTestCamera(uCamera* camera);
    rRenderTargetTexture* renderTarget() const { return mpRenderTarget; }
    // Holds a reference through the resource system, when there is one.
    void setRenderTarget(rRenderTargetTexture* target);

    // The region a layout mode gives within `base`; LAYOUT_FREE and unknown modes keep `current`.
    static RdRect layoutRegion(u32 mode, const RdRect& base, const RdRect& current);
    // The rectangle the viewport may draw in: the frame's (render size) for a main-screen
    // viewport, the render target's otherwise, (0, 0, 0, 0) without one.
    RdRect baseRect(u32 renderWidth, u32 renderHeight) const;
    // Lays mRegion out by mMode (before the frame update).
    void layout(u32 renderWidth, u32 renderHeight);
    // mRegion within the base rectangle; empty when nothing of it is left.
    RdRect drawRegion(u32 renderWidth, u32 renderHeight) const;
    // Drawn this frame: active, a camera, somewhere to draw and a region that is not empty.
    bool drawable(u32 renderWidth, u32 renderHeight) const;

    // The frame update: the camera's aspect from the region (ATTR_FIT_ASPECT), the previous
    // matrices from the current ones (unless `pause`), then this frame's matrices and planes. A
    // sub-pixel offset (pixels, +y down) shifts the projection; `viewBlur` above 0 draws the view
    // that far back in time (frames), between this frame's camera and the previous one.
    void update(u32 renderWidth, u32 renderHeight, f32 subPixelX, f32 subPixelY, bool pause, f32 viewBlur = 0.0f);
    const RkMatrix44& view() const { return mView; }
    const RkMatrix44& projection() const { return mProjection; }
    const RkMatrix44& viewProjection() const { return mViewProjection; }
    const RkMatrix44& previousView() const { return mPrevView; }
    const RkMatrix44& previousProjection() const { return mPrevProjection; }
    const RkMatrix44& previousViewProjection() const { return mPrevViewProjection; }
    // Left, right, bottom, top, near, far; normals inwards (foundation/math_view.h).
    const RkVec4 (&frustumPlanes() const)[6] { return mPlanes; }
    // Whether a sphere reaches into the view volume.
    bool sphereVisible(const RkVec3& centre, f32 radius) const;
    // Linear distance fog is on when its range is not empty.
    bool fogActive() const { return mFogEnd > mFogStart; }
    // What a stored colour value of 1 stands for while tone mapping is on (mToneMapType not 0);
    // 1 without tone mapping or for a range that is not a positive number.
    f32 toneMapRange() const;

    // Scene images (SCENE_IMAGE_* of render/render_scene_image.h) units and filters need in
    // frame `frame` (the render system's frame count); asked during the moves, from any thread.
    void requestImages(u32 images, u32 frame);
    u32 imageRequests(u32 frame) const;

    // Published members.
    u8 mNo = 0;
    bool mActive = false;
    u8 mSceneNo = 0;
    u32 mAttr = ATTR_DEFAULT;
    u8 mMode = LAYOUT_FULL;
    RdRect mRegion{0, 0, 0, 0};
    u32 mClearColor = 0xFF000000;
    f32 mClearZ = 1.0f;
    u32 mClearStencil = 0;
    u32 mToneMapType = 0; // 0: none; the tone-mapping units set it
    f32 mToneMapFactor = 1.0f;
    f32 mToneMapRange = 1.0f;
    f32 mFogStart = 0.0f;
    f32 mFogEnd = 0.0f;
    u32 mFogPlaneType = 0; // 0: none; 1: height fog below the plane
    RkVec3 mFogPlaneDir{0, 1, 0};
    f32 mFogPlaneDist = 0.0f;
    f32 mFogPlaneWidth = 0.0f;
    RkVec4 mFogColor{0.5f, 0.5f, 0.5f, 1.0f};
    f32 mFogAttenuation = 1.0f;

private:
    cUnitHandle mCamera;
    cUnitHandle mTestCamera;
    rRenderTargetTexture* mpRenderTarget = nullptr;
    cUnitHandle mMatricesOf; // the camera this frame's matrices came from
    RkMatrix44 mView, mProjection, mViewProjection;
    RkMatrix44 mCameraView; // this frame's camera, before any shift back in time
    RkMatrix44 mPrevView, mPrevProjection, mPrevViewProjection;
    RkVec4 mPlanes[6];
    std::atomic<u64> mImageRequests{0}; // frame << 32 | images
};
