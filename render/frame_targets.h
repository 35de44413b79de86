#pragma once
// The images a frame is drawn into, made after every device creation and reset at the render
// size W x H: the colour surface (multisampled with MSAA) and its depth surface, a shared depth
// surface for every other target, the screen textures the filters and the final copy read, and
// the light mask from the temporary pool.
#include "render/textures/temp_texture_pool.h"

struct RenderTargetSettings {
    u32 width = 1280, height = 720;
    u32 hdrMode = 0;
    u32 samples = 0, quality = 0; // of the colour surface
    bool keepPrevious = false;    // DF2X: a second screen texture for the previous frame
    bool sli = false;
    bool floatTargets = true; // A16B16G16R16F render targets can be made
};

class RenderFrameTargets {
public:
    static constexpr u32 kCacheFill = 0x80008000;

    RdSurface* colorSurface = nullptr;
    RdSurface* multisampleDepth = nullptr; // only with samples
    RdSurface* sharedDepth = nullptr;      // max(W, 2048) x max(H, 2048)
    RdSurface* sliClear = nullptr;         // only with SLI
    cTrans::Texture* mpScreenTexture = nullptr;     // W x H, HDR format
    cTrans::Texture* mpScreenPrevTexture = nullptr; // W x H, HDR format, DF2X only
    cTrans::Texture* mpScreenZTexture = nullptr;    // W x H, A8R8G8B8
    cTrans::Texture* mpScreenQTexture = nullptr;    // W/4 x H/4, HDR format
    cTrans::Texture* mpCacheFrameTexture = nullptr; // W/2 x H, filled with kCacheFill
    cTrans::Texture* mpLightMaskTexture = nullptr;  // from the pool: "sRender", "LightMask"
    // The scenes' velocity image (render/render_scene_image.h), from the pool: "sRender",
    // "Velocity"; null when the device draws into no A16B16G16R16F target.
    cTrans::Texture* mpVelocityTexture = nullptr;

    RenderFrameTargets() = default;
    ~RenderFrameTargets() { release(); }
    RenderFrameTargets(const RenderFrameTargets&) = delete;
    RenderFrameTargets& operator=(const RenderFrameTargets&) = delete;

    // Makes every target on the device of `registry`; on the thread that holds the device (the
    // cache texture is cleared through it).
    void make(RdDevice& device, TransElementRegistry& registry, RenderTempTexturePool& pool,
              const RenderTargetSettings& settings);
    // Lets every target go (the light mask back to its pool).
    void release();
    bool made() const { return colorSurface != nullptr; }

private:
    RenderTempTexturePool* mPool = nullptr;
};
