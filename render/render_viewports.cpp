/*
 * Adapts the camera system's singleton to RenderViewports. Each query goes to sCamera::sInstance.
 * While there is none, the queries fall back to: inactive, scene 0, no screen region, opaque black
 * blank colour, no image requests, tone-map range 1, and the base class's depth clear.
 * renderCameraViewports hands out a single function-local static instance.
 */
#include "render/render_viewports.h"

#include "render/camera_system.h"

namespace {

class CameraViewports final : public RenderViewports {
public:
    bool active(u32 index) const override { return sCamera::sInstance && sCamera::sInstance->viewportActive(index); }
    // The mask keeps the scene number within 0-7; for example, a camera scene of 9 becomes 9 & 7 =
    // 1.
    u32 scene(u32 index) const override { return sCamera::sInstance ? sCamera::sInstance->viewportScene(index) & 7 : 0; }
    void setup(u32 index, cTrans& trans) override
    {
        if (sCamera::sInstance)
            sCamera::sInstance->setupViewport(index, trans);
    }
    bool screenRegion(u32 index, RdRect* region) const override
    {
        return sCamera::sInstance && sCamera::sInstance->viewportScreenRegion(index, region);
    }
    // Opaque black in the 0xAARRGGBB layout when there is no camera system.
    u32 blankColor() const override { return sCamera::sInstance ? sCamera::sInstance->mBlankColor : 0xFF000000; }
    u32 imageRequests(u32 index) const override
    {
        return sCamera::sInstance ? sCamera::sInstance->viewportImageRequests(index) : 0;
    }
    f32 toneMapRange(u32 index) const override
    {
        return sCamera::sInstance ? sCamera::sInstance->viewport(index).toneMapRange() : 1.0f;
    }
    bool depthClear(u32 index, f32* z, u32* stencil) const override
    {
        // No camera system: clear depth to 1 and stencil to 0, as the base class does.
        if (!sCamera::sInstance)
            return RenderViewports::depthClear(index, z, stencil);
        const sCamera::Viewport& v = sCamera::sInstance->viewport(index);
        *z = v.mClearZ;
        *stencil = v.mClearStencil;
        // z and stencil are written in every case; the result is true only when the viewport's
        // attributes carry ATTR_CLEAR_DEPTH.
        return v.mAttr & sCamera::Viewport::ATTR_CLEAR_DEPTH;
    }
};

} // namespace

RenderViewports& renderCameraViewports()
{
    // Built on the first call; every caller then gets the same object.
    static CameraViewports viewports;
    return viewports;
}
