/*
 * Creates and frees the per-frame render targets that RenderFrameTargets holds. make always starts
 * with release, so a second call after a device reset replaces the old set instead of adding to
 * it. Device surfaces come straight from the device, screen textures are registered as fractions
 * of the render size, and the light mask and velocity image are borrowed from the temporary pool
 * under fixed names. release frees each kind the way it was made and nulls every pointer, so
 * calling it twice, or again from the destructor after an explicit call, does nothing more.
 */
#include "render/frame_targets.h"

#include <algorithm>

#include "render/render_caps.h"

void RenderFrameTargets::make(RdDevice& device, TransElementRegistry& registry, RenderTempTexturePool& pool,
                              const RenderTargetSettings& s)
{
    release();
    mPool = &pool;
    RdFormat hdr = renderHdrFormat(s.hdrMode);
    // When the HDR mode gives no format, the colour surface and the HDR screen textures fall back
    // to 8-bit A8R8G8B8.
    if (hdr == RdFormat::Unknown)
        hdr = RdFormat::A8R8G8B8;
    u32 w = s.width, h = s.height;
    rdCheck(device.createRenderTarget(w, h, hdr, s.samples, s.quality, &colorSurface), "createRenderTarget(color)");
    // A sample count of 0 means no multisampling, so no separate multisample depth surface is
    // made.
    if (s.samples)
        rdCheck(device.createDepthStencilSurface(w, h, RdFormat::D24S8, s.samples, s.quality, &multisampleDepth),
                "createDepthStencilSurface(multisample)");
    // The shared depth surface is at least 2048 on each side, for example 1280 x 720 gives 2048 x
    // 2048 and 2560 x 1440 gives 2560 x 2048.
    u32 sharedWidth = std::max(w, 2048u), sharedHeight = std::max(h, 2048u);
    rdCheck(device.createDepthStencilSurface(sharedWidth, sharedHeight, RdFormat::D24S8, 0, 0, &sharedDepth),
            "createDepthStencilSurface(shared)");
    if (s.sli)
        rdCheck(device.createRenderTarget(sharedWidth, sharedHeight, RdFormat::A8R8G8B8, 0, 0, &sliClear),
                "createRenderTarget(sli)");

    const u32 target = cTrans::Element::FLAG_RENDER_TARGET | cTrans::Element::FLAG_TWO_COPIES;
    mpScreenTexture = cTrans::Texture::createRelative(registry, 1.0f, 1.0f, 1, hdr, target);
    if (s.keepPrevious)
        mpScreenPrevTexture = cTrans::Texture::createRelative(registry, 1.0f, 1.0f, 1, hdr, target);
    mpScreenZTexture = cTrans::Texture::createRelative(registry, 1.0f, 1.0f, 1, RdFormat::A8R8G8B8, target);
    mpScreenQTexture = cTrans::Texture::createRelative(registry, 0.25f, 0.25f, 1, hdr, target);
    mpCacheFrameTexture = cTrans::Texture::createRelative(registry, 0.5f, 1.0f, 1, RdFormat::A8R8G8B8,
                                                 cTrans::Element::FLAG_RENDER_TARGET);
    mpLightMaskTexture = pool.get("sRender", "LightMask", w, h, 1, RdFormat::A8R8G8B8, target);
    if (s.floatTargets)
        mpVelocityTexture = pool.get("sRender", "Velocity", w, h, 1, RdFormat::A16B16G16R16F, target);
    if (mpCacheFrameTexture)
        mpCacheFrameTexture->fill(kCacheFill);
}

void RenderFrameTargets::release()
{
    for (RdSurface** surface : {&colorSurface, &multisampleDepth, &sharedDepth, &sliClear}) {
        if (*surface)
            (*surface)->release();
        *surface = nullptr;
    }
    for (cTrans::Texture** texture :
         {&mpScreenTexture, &mpScreenPrevTexture, &mpScreenZTexture, &mpScreenQTexture, &mpCacheFrameTexture}) {
        if (*texture)
            (*texture)->release();
        *texture = nullptr;
    }
    // Pool textures go back only through the pool recorded by make, under the same names they were
    // taken with.
    if (mpLightMaskTexture && mPool)
        mPool->release(mpLightMaskTexture, "sRender", "LightMask");
    mpLightMaskTexture = nullptr;
    if (mpVelocityTexture && mPool)
        mPool->release(mpVelocityTexture, "sRender", "Velocity");
    mpVelocityTexture = nullptr;
}
