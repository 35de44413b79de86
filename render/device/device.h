#pragma once
// The graphics device: the adapter and device factory (RdDriver) and the device (RdDevice).
//
// Results go through rdCheck (render/device_result.h). Only the thread that holds the device
// (acquireThread) may set state, draw, clear, copy, present or reset; objects may be created,
// locked and released on any thread. The device follows the Direct3D 9 rules the content is
// written for: depth 0..1, pixel centres on integer coordinates, the top row first in every
// image, clockwise culling in screen space, row-vector matrices in the constant registers.
#include "render/device/device_result.h"
#include "render/device/device_types.h"
#include "render/device/resources.h"

class RdDevice;

class RdDriver {
public:
    virtual ~RdDriver() = default;

    virtual const RdAdapterIdentifier& adapterIdentifier() const = 0;
    virtual RdDisplayMode adapterDisplayMode() const = 0;
    // Modes of one format; only X8R8G8B8 has any.
    virtual u32 adapterModeCount(RdFormat format) const = 0;
    virtual bool enumAdapterMode(RdFormat format, u32 index, RdDisplayMode* out) const = 0;
    virtual const RdCaps& caps() const = 0;
    // Whether `format` can be made as `type` with `usage` (RD_USAGE_QUERY_* ask for filtering,
    // blending and vertex-shader reads).
    virtual bool checkDeviceFormat(u32 usage, RdResourceType type, RdFormat format) const = 0;
    // Whether `samples` (2..16) work with `format`; `qualityLevels` gets the number of quality
    // levels (a quality must be below it).
    virtual bool checkMultiSample(RdFormat format, bool windowed, u32 samples, u32* qualityLevels) const = 0;

    // One device per driver. The calling thread holds the new device.
    virtual RdResult createDevice(const RdPresentParams& params, RdDevice** out) = 0;
};

class RdDevice {
public:
    virtual ~RdDevice() = default;

    // ---- threads: the holder does every device call below that is not a create.
    virtual void acquireThread() = 0;
    virtual void releaseThread() = 0;

    // ---- lifetime
    // Ok, DeviceLost (wait and ask again) or DeviceNotReset (reset now).
    virtual RdResult testCooperativeLevel() = 0;
    // Invalid while any default-pool object other than the back buffer is alive.
    virtual RdResult reset(const RdPresentParams& params) = 0;
    // Shows the back buffer through the gamma ramp. DeviceLost is no error: see rdCheckLost.
    virtual RdResult present() = 0;
    virtual void setGammaRamp(const RdGammaRamp& ramp) = 0;
    // One reference to the back buffer.
    virtual RdResult getBackBuffer(RdSurface** out) = 0;
    virtual const RdPresentParams& presentParams() const = 0;

    // ---- objects
    virtual RdResult createRenderTarget(u32 width, u32 height, RdFormat format, u32 samples,
                                        u32 quality, RdSurface** out) = 0;
    virtual RdResult createDepthStencilSurface(u32 width, u32 height, RdFormat format, u32 samples,
                                               u32 quality, RdSurface** out) = 0;
    // `levels` 0 makes the full chain.
    virtual RdResult createTexture(u32 width, u32 height, u32 levels, u32 usage, RdFormat format,
                                   RdPool pool, RdTexture** out) = 0;
    virtual RdResult createCubeTexture(u32 edge, u32 levels, u32 usage, RdFormat format, RdPool pool,
                                       RdTexture** out) = 0;
    virtual RdResult createVolumeTexture(u32 width, u32 height, u32 depth, u32 levels, u32 usage,
                                         RdFormat format, RdPool pool, RdTexture** out) = 0;
    virtual RdResult createVertexBuffer(u32 size, u32 usage, RdPool pool, RdBuffer** out) = 0;
    // `format` Index16 or Index32.
    virtual RdResult createIndexBuffer(u32 size, u32 usage, RdFormat format, RdPool pool, RdBuffer** out) = 0;
    virtual RdResult createVertexDeclaration(const RdVertexElement* elements, u32 count,
                                             RdVertexDeclaration** out) = 0;
    // GLSL 4.50 text; compiled and linked on the holding thread when first drawn with.
    virtual RdResult createVertexShader(const char* source, RdShader** out) = 0;
    virtual RdResult createPixelShader(const char* source, RdShader** out) = 0;
    virtual RdResult createQuery(RdQueryType type, RdQuery** out) = 0;

    // ---- frame
    virtual RdResult beginScene() = 0;
    virtual RdResult endScene() = 0;
    // Target 0 also resets the viewport and the scissor rectangle to the whole target.
    virtual RdResult setRenderTarget(u32 index, RdSurface* surface) = 0;
    virtual RdResult setDepthStencilSurface(RdSurface* surface) = 0;
    // Clears the viewport (and the scissor rectangle when the scissor test is on), limited to
    // `rects` when given; write masks do not apply. `color` is 0xAARRGGBB.
    virtual RdResult clear(u32 rectCount, const RdRect* rects, u32 flags, u32 color, f32 z, u32 stencil) = 0;
    virtual RdResult setViewport(const RdViewport& viewport) = 0;
    virtual RdResult setScissorRect(const RdRect& rect) = 0;
    // Planes in clip space, like the content's.
    virtual RdResult setClipPlane(u32 index, const f32 plane[4]) = 0;
    virtual RdResult setRenderState(RdRenderState state, u32 value) = 0;
    virtual RdResult setSamplerState(u32 stage, RdSamplerState state, u32 value) = 0;
    virtual RdResult setTexture(u32 stage, RdTexture* texture) = 0;
    virtual RdResult setVertexDeclaration(RdVertexDeclaration* declaration) = 0;
    virtual RdResult setStreamSource(u32 stream, RdBuffer* buffer, u32 offset, u32 stride) = 0;
    virtual RdResult setIndices(RdBuffer* buffer) = 0;
    virtual RdResult setVertexShader(RdShader* shader) = 0;
    virtual RdResult setPixelShader(RdShader* shader) = 0;
    // Constant registers keep their values across shader changes.
    virtual RdResult setVertexShaderConstantF(u32 start, const f32* data, u32 count) = 0;
    virtual RdResult setVertexShaderConstantI(u32 start, const s32* data, u32 count) = 0;
    virtual RdResult setVertexShaderConstantB(u32 start, const s32* data, u32 count) = 0;
    virtual RdResult setPixelShaderConstantF(u32 start, const f32* data, u32 count) = 0;
    virtual RdResult setPixelShaderConstantI(u32 start, const s32* data, u32 count) = 0;
    virtual RdResult setPixelShaderConstantB(u32 start, const s32* data, u32 count) = 0;
    virtual RdResult drawPrimitive(RdPrimitive type, u32 startVertex, u32 primitiveCount) = 0;
    virtual RdResult drawIndexedPrimitive(RdPrimitive type, s32 baseVertex, u32 minIndex, u32 vertexCount,
                                          u32 startIndex, u32 primitiveCount) = 0;

    // ---- copies
    // Null rectangles mean the whole surface. Resolves multisampled images.
    virtual RdResult stretchRect(RdSurface* source, const RdRect* sourceRect, RdSurface* dest,
                                 const RdRect* destRect, RdStretchFilter filter) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual RdResult getRenderTargetData(RdSurface* renderTarget, RdSurface* dest) = 0;

    // ---- queries: Ok once the GPU has passed the issue point, False before.
    virtual RdResult issueQuery(RdQuery* query) = 0;
    virtual RdResult getQueryData(RdQuery* query, bool flush) = 0;
};

// Vertices of each primitive type for `primitiveCount` primitives.
u32 rdVertexCount(RdPrimitive type, u32 primitiveCount);
