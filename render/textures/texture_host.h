#pragma once
// What textures take from the running renderer: the device their images are made on, the user's
// "TextureDetail" choice and the render size that render targets follow. The render system
// installs one before anything loads; loads without one fail.
#include <type_traits>

#include "render/device/device.h"

class TextureHost {
public:
    virtual ~TextureHost() = default;

    virtual RdDevice* device() = 0;
    // 0 high, 1 medium, 2 low: how many top levels loads may drop.
    virtual u32 textureDetail() const = 0;
    virtual void renderSize(u32* width, u32* height) const = 0;
    // Device textures go back through here, so that a frame still in flight can finish with them.
    virtual void releaseTexture(RdTexture* texture) { texture->release(); }
    // Runs `task` where the device may be used (device objects are made and filled only there)
    // and waits for it; false, without running it, when there is no device.
    virtual bool runOnDevice(void (*task)(RdDevice& device, void* arg), void* arg)
    {
        RdDevice* d = device();
        if (d)
            task(*d, arg);
        return d != nullptr;
    }

    // The installed host, or null. Install before loading starts and keep it until every texture
    // is gone.
    static TextureHost* current();
    static void install(TextureHost* host);
};

// `work(device)` through host.runOnDevice; false when there is no device.
template <class Work> bool rdOnTextureDevice(TextureHost& host, Work&& work)
{
    return host.runOnDevice([](RdDevice& device, void* w) { (*static_cast<std::remove_reference_t<Work>*>(w))(device); },
                            &work);
}

// A host of fixed answers, for tools and tests.
class FixedTextureHost : public TextureHost {
public:
    explicit FixedTextureHost(RdDevice* device, u32 detail = 0, u32 renderWidth = 1280, u32 renderHeight = 720)
        : mDevice(device), mDetail(detail), mWidth(renderWidth), mHeight(renderHeight)
    {
    }
    RdDevice* device() override { return mDevice; }
    u32 textureDetail() const override { return mDetail; }
    void renderSize(u32* width, u32* height) const override
    {
        *width = mWidth;
        *height = mHeight;
    }
    void setTextureDetail(u32 detail) { mDetail = detail; }
    void setRenderSize(u32 width, u32 height)
    {
        mWidth = width;
        mHeight = height;
    }

private:
    RdDevice* mDevice;
    u32 mDetail, mWidth, mHeight;
};

// How many top levels a load drops from a chain of `levels`: up to two by the detail choice less
// the resource's bias (its quality, 2 by default), never leaving fewer than 8 levels: a chain of
// 8 or fewer is kept whole.
constexpr u32 rdDetailSkip(u32 levels, u32 detail, u32 bias)
{
    const s32 wanted = s32(detail) - s32(bias) + 2;
    const u32 skip = wanted < 0 ? 0u : wanted > 2 ? 2u : u32(wanted);
    const u32 floor = levels < 8 ? levels : 8;
    const u32 kept = levels > floor + skip ? levels - skip : floor;
    return levels - kept;
}
