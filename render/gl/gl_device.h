#pragma once
// The OpenGL 4.5 device. Direct3D 9 rules are reproduced here and in the shader text the device
// wraps around every shader (gl_shaders.cpp):
// - glClipControl(lower left, zero to one) gives depth 0..1;
// - a vertex epilogue shifts by (+1/W, -1/H) and flips y, so pixel centres lie on integer
//   coordinates and row 0 of every image is its top row; viewports, scissors and copies then
//   map without change, and the cull sense swaps;
// - the alpha test runs in a pixel epilogue, clip planes become gl_ClipDistance;
// - constant registers live in uniform buffers bound once, so they survive shader changes;
// - present copies the back buffer through the gamma ramp into the window or, without one,
//   into an image kept for reading back.
#include <mutex>
#include <unordered_map>
#include <vector>

#include "render/device/device_state.h"
#include "render/gl/gl_api.h"
#include "render/gl/gl_formats.h"
#include "render/gl/gl_platform.h"
#include "render/gl/gl_resources.h"

struct GlFramebufferKey {
    // Per colour target and the depth surface: the driver object and its level and layer.
    GLuint name[RD_RENDER_TARGETS + 1] = {};
    u16 level[RD_RENDER_TARGETS + 1] = {};
    s16 layer[RD_RENDER_TARGETS + 1] = {};
    bool operator==(const GlFramebufferKey&) const = default;
};

class GlDevice final : public RdStateDevice {
public:
    // `alive` is set while the device exists; `caps` holds the driver's limits.
    GlDevice(const GlApi& gl, GlPlatform& platform, const RdPresentParams& params, const RdCaps& caps, bool* alive);
    ~GlDevice() override;
    // On the creating thread, which then holds the device. False when the device cannot run.
    RdResult init();

    void acquireThread() override;
    void releaseThread() override;

    RdResult testCooperativeLevel() override;
    RdResult reset(const RdPresentParams& params) override;
    RdResult present() override;
    void setGammaRamp(const RdGammaRamp& ramp) override;

    RdResult createRenderTarget(u32 width, u32 height, RdFormat format, u32 samples, u32 quality,
                                RdSurface** out) override;
    RdResult createDepthStencilSurface(u32 width, u32 height, RdFormat format, u32 samples, u32 quality,
                                       RdSurface** out) override;
    RdResult createTexture(u32 width, u32 height, u32 levels, u32 usage, RdFormat format, RdPool pool,
                           RdTexture** out) override;
    RdResult createCubeTexture(u32 edge, u32 levels, u32 usage, RdFormat format, RdPool pool,
                               RdTexture** out) override;
    RdResult createVolumeTexture(u32 width, u32 height, u32 depth, u32 levels, u32 usage, RdFormat format,
                                 RdPool pool, RdTexture** out) override;
    RdResult createVertexBuffer(u32 size, u32 usage, RdPool pool, RdBuffer** out) override;
    RdResult createIndexBuffer(u32 size, u32 usage, RdFormat format, RdPool pool, RdBuffer** out) override;
    RdResult createVertexDeclaration(const RdVertexElement* elements, u32 count,
                                     RdVertexDeclaration** out) override;
    RdResult createVertexShader(const char* source, RdShader** out) override;
    RdResult createPixelShader(const char* source, RdShader** out) override;
    RdResult createQuery(RdQueryType type, RdQuery** out) override;

    RdResult clear(u32 rectCount, const RdRect* rects, u32 flags, u32 color, f32 z, u32 stencil) override;
    RdResult drawPrimitive(RdPrimitive type, u32 startVertex, u32 primitiveCount) override;
    RdResult drawIndexedPrimitive(RdPrimitive type, s32 baseVertex, u32 minIndex, u32 vertexCount,
                                  u32 startIndex, u32 primitiveCount) override;
    RdResult stretchRect(RdSurface* source, const RdRect* sourceRect, RdSurface* dest, const RdRect* destRect,
                         RdStretchFilter filter) override;
    RdResult getRenderTargetData(RdSurface* renderTarget, RdSurface* dest) override;
    RdResult issueQuery(RdQuery* query) override;
    RdResult getQueryData(RdQuery* query, bool flush) override;

    // The last presented image without a window, after the gamma ramp: RGBA8, top row first.
    RdResult readPresentedImage(std::vector<u8>* rgba, u32* width, u32* height);

    RdResourceCounts* liveCounts() { return counts(); }
    const RdCaps& limits() const { return mLimits; }
    const GlApi& gl() const { return mGl; }
    // Whether this thread holds the device (its context is current here).
    bool held() const;

    // Called by the objects when their last reference goes, on any thread.
    enum class Deferred : u8 { Buffer, Texture, Renderbuffer, VertexArray, Shader, Sync };
    void deferDelete(Deferred kind, GLuint name, u32 shaderId = 0, GLsync sync = nullptr);

    // The program of a shader pair, linked on first use.
    GLuint program(GlShader* vertex, GlShader* pixel);

private:
    struct DeferredDelete {
        Deferred kind;
        GLuint name;
        u32 shaderId;
        GLsync sync;
    };
    struct KeyHash {
        size_t operator()(const GlFramebufferKey& key) const;
    };

    RdResult notHeld() const;
    void deleteDeferred();
    RdResult makeBackBuffer();
    void applyFixedState();

    // gl_state.cpp
    RdResult prepareDraw(RdPrimitive type, u32 primitiveCount);
    void applyRaster();
    void applyDepth();
    void applyBlend();
    void applyDeviceBlock();
    void applySamplers();
    void applyTextures();
    void applyInput();
    void applyConstants();

    // gl_framebuffers.cpp
    // The framebuffer of the bound targets (made when new); 0 on failure.
    GLuint boundFramebuffer();
    GLuint framebufferFor(const GlFramebufferKey& key, u32 colorCount);
    bool attachmentOf(RdSurface* surface, GLuint* name, u16* level, s16* layer, bool* isRenderbuffer);
    GLuint singleFramebuffer(RdSurface* surface);
    void forgetFramebuffers(GLuint name);

    // gl_present.cpp
    RdResult finalCopy();

    const GlApi& mGl;
    GlPlatform& mPlatform;
    bool* mAlive;
    RdCaps mLimits;
    bool mLost = false;
    bool mContextReset = false;

    std::mutex mDeferredMutex;
    std::vector<DeferredDelete> mDeferred;

    std::unordered_map<u64, GLuint> mPrograms;
    std::unordered_map<GlFramebufferKey, GLuint, KeyHash> mFramebuffers;
    GlFramebufferKey mCurrentKey;
    GLuint mCurrentFramebuffer = 0;
    u32 mCurrentColorCount = 0;

    GLuint mUniformBuffers[5] = {};
    GLuint mSamplers[RD_SAMPLER_STAGES] = {};
    GLuint mCurrentProgram = 0;
    GLuint mCurrentVertexArray = 0;
    GLuint mEmptyVertexArray = 0;

    struct DeviceBlock {
        f32 pixelShift[4];
        f32 clipPlanes[RD_CLIP_PLANES][4];
        s32 control[4]; // alpha test on, function, reference; enabled clip planes
    } mDeviceBlock{};
    bool mDeviceBlockDirty = true;

    // Present.
    RdGammaRamp mGammaRamp;
    bool mGammaDirty = true;
    GLuint mGammaTexture = 0;
    GLuint mPresentProgram = 0;
    GLuint mFrontTexture = 0, mFrontFramebuffer = 0;
    u32 mFrontWidth = 0, mFrontHeight = 0;
};
