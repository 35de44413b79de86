#pragma once
// The null backend: every object lives in memory (locks, clears, copies and read-back work on
// the CPU), draws are checked and counted but not rasterised, every call is traced, and faults
// can be injected (the Nth create fails, the device is lost at the next present).
#include <mutex>
#include <string>
#include <vector>

#include "render/device/device_state.h"

struct RdNullConfig {
    std::vector<RdDisplayMode> modes = {{1280, 720, 60, RdFormat::X8R8G8B8}}; // the first is the desktop
    RdCaps caps = {.vertexShaderVersion = 0x0300,
                   .pixelShaderVersion = 0x0300,
                   .pureDevice = true,
                   .fullScreenGamma = true,
                   .maxTextureSize = 8192,
                   .maxVolumeExtent = 2048,
                   .maxAnisotropy = 16,
                   .textureMemory = u64(1) << 30};
    const char* description = "Null device";
    // Sample counts (bit n: n samples) every colour and depth format accepts.
    u32 sampleCounts = (1u << 2) | (1u << 4);
    // Formats refused by checkDeviceFormat and the creates.
    std::vector<RdFormat> refused;
};

struct RdNullCounters {
    u32 creates = 0;
    u32 draws = 0;
    u32 primitives = 0;
    u32 clears = 0;
    u32 stateCalls = 0;
    u32 copies = 0;
    u32 presents = 0;
    u32 resets = 0;
};

class RdNullDriver final : public RdDriver {
public:
    explicit RdNullDriver(RdNullConfig config = {});

    const RdAdapterIdentifier& adapterIdentifier() const override { return mIdentifier; }
    RdDisplayMode adapterDisplayMode() const override;
    u32 adapterModeCount(RdFormat format) const override;
    bool enumAdapterMode(RdFormat format, u32 index, RdDisplayMode* out) const override;
    const RdCaps& caps() const override { return mConfig.caps; }
    bool checkDeviceFormat(u32 usage, RdResourceType type, RdFormat format) const override;
    bool checkMultiSample(RdFormat format, bool windowed, u32 samples, u32* qualityLevels) const override;
    RdResult createDevice(const RdPresentParams& params, RdDevice** out) override;

    const RdNullConfig& config() const { return mConfig; }
    bool refuses(RdFormat format) const;

private:
    RdNullConfig mConfig;
    RdAdapterIdentifier mIdentifier{};
};

class RdNullDevice final : public RdStateDevice {
public:
    RdNullDevice(const RdNullDriver& driver, const RdPresentParams& params);
    ~RdNullDevice() override;

    // ---- what tests look at
    const std::vector<std::string>& trace() const { return mTrace; }
    void clearTrace()
    {
        std::lock_guard<std::mutex> lock(mTraceLock);
        mTrace.clear();
    }
    const RdNullCounters& counters() const { return mCounters; }
    // The Nth create call from now (1 = the next) fails with `result`; 0 turns it off.
    void failCreate(u32 nth, RdResult result = RdResult::OutOfVideoMemory);
    // The next present reports a lost device; testCooperativeLevel then answers DeviceLost
    // `lostPolls` times before DeviceNotReset, and reset brings the device back.
    void loseAtNextPresent(u32 lostPolls = 1);
    bool lost() const { return mLost; }

    void acquireThread() override {}
    void releaseThread() override {}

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

    RdResult beginScene() override;
    RdResult endScene() override;
    RdResult setRenderTarget(u32 index, RdSurface* surface) override;
    RdResult setDepthStencilSurface(RdSurface* surface) override;
    RdResult setViewport(const RdViewport& viewport) override;
    RdResult setScissorRect(const RdRect& rect) override;
    RdResult setClipPlane(u32 index, const f32 plane[4]) override;
    RdResult setRenderState(RdRenderState state, u32 value) override;
    RdResult setSamplerState(u32 stage, RdSamplerState state, u32 value) override;
    RdResult setTexture(u32 stage, RdTexture* texture) override;
    RdResult setVertexDeclaration(RdVertexDeclaration* declaration) override;
    RdResult setStreamSource(u32 stream, RdBuffer* buffer, u32 offset, u32 stride) override;
    RdResult setIndices(RdBuffer* buffer) override;
    RdResult setVertexShader(RdShader* shader) override;
    RdResult setPixelShader(RdShader* shader) override;
    RdResult setVertexShaderConstantF(u32 start, const f32* data, u32 count) override;
    RdResult setPixelShaderConstantF(u32 start, const f32* data, u32 count) override;

    RdResult clear(u32 rectCount, const RdRect* rects, u32 flags, u32 color, f32 z, u32 stencil) override;
    RdResult drawPrimitive(RdPrimitive type, u32 startVertex, u32 primitiveCount) override;
    RdResult drawIndexedPrimitive(RdPrimitive type, s32 baseVertex, u32 minIndex, u32 vertexCount,
                                  u32 startIndex, u32 primitiveCount) override;
    RdResult stretchRect(RdSurface* source, const RdRect* sourceRect, RdSurface* dest, const RdRect* destRect,
                         RdStretchFilter filter) override;
    RdResult getRenderTargetData(RdSurface* renderTarget, RdSurface* dest) override;
    RdResult issueQuery(RdQuery* query) override;
    RdResult getQueryData(RdQuery* query, bool flush) override;

    const RdGammaRamp& gammaRamp() const { return mGammaRamp; }

private:
    void record(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Counts a create; the injected failure when this is the one.
    RdResult countCreate(const char* what);
    RdResult makeBackBuffer();

    const RdNullDriver& mDriver;
    // Objects are made from any thread (the main thread makes vertex declarations while the
    // rendering thread replays), so the log and the create count are locked.
    std::mutex mTraceLock;
    std::vector<std::string> mTrace;
    RdNullCounters mCounters;
    u32 mFailIn = 0;
    RdResult mFailResult = RdResult::OutOfVideoMemory;
    bool mLoseAtPresent = false;
    bool mLost = false;
    u32 mLostPolls = 0;
    u32 mLostPollsLeft = 0;
    RdGammaRamp mGammaRamp;
};
