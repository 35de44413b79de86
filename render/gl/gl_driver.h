#pragma once
// The OpenGL 4.5 driver: adapter answers and the device factory over a GlPlatform.
#include <memory>
#include <string>

#include "render/device/device.h"
#include "render/gl/gl_api.h"
#include "render/gl/gl_platform.h"

class GlDriver final : public RdDriver {
public:
    // Null when the platform's context is not a usable 4.5 core context; `error` says why.
    static std::unique_ptr<GlDriver> create(std::unique_ptr<GlPlatform> platform, std::string* error);
    ~GlDriver() override;

    const RdAdapterIdentifier& adapterIdentifier() const override { return mIdentifier; }
    RdDisplayMode adapterDisplayMode() const override;
    u32 adapterModeCount(RdFormat format) const override;
    bool enumAdapterMode(RdFormat format, u32 index, RdDisplayMode* out) const override;
    const RdCaps& caps() const override { return mCaps; }
    bool checkDeviceFormat(u32 usage, RdResourceType type, RdFormat format) const override;
    bool checkMultiSample(RdFormat format, bool windowed, u32 samples, u32* qualityLevels) const override;
    RdResult createDevice(const RdPresentParams& params, RdDevice** out) override;

    const GlApi& api() const { return mGl; }

private:
    explicit GlDriver(std::unique_ptr<GlPlatform> platform) : mPlatform(std::move(platform)) {}
    bool query(std::string* error);

    // What the driver answered for each format, asked once while the context was free.
    enum : u8 { SUPPORTED = 1, RENDERABLE = 2, FILTER = 4, BLEND = 8, VERTEX_TEXTURE = 16 };
    struct FormatAnswers {
        RdFormat format;
        u8 byTarget[4]; // 2D, cube, volume, surface
        u32 sampleCounts; // bit n: n samples work
    };
    void askFormats();
    const FormatAnswers* answersOf(RdFormat format) const;

    std::unique_ptr<GlPlatform> mPlatform;
    GlApi mGl;
    RdAdapterIdentifier mIdentifier{};
    RdCaps mCaps{};
    bool mS3tc = false;
    bool mDeviceAlive = false;
    std::vector<FormatAnswers> mFormats;
};

// The driver over EGL without a display; null (with `error`) when none can be had.
std::unique_ptr<RdDriver> glCreateHeadlessDriver(std::string* error);
