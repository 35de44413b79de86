#pragma once
// A texture drawn into ("RTX" files in the native folder): a description of a render target whose
// size is fixed or a ratio of the render size, made on the device when loaded and remade by
// restore() after a device reset or a change of the render size.
#include "render/textures/texture_resource.h"

class rRenderTargetTexture : public rTexture {
    RK_CLASS(rRenderTargetTexture)

public:
    struct Desc {
        u8 kind = tex::KIND_2D; // 1D, 2D or cube
        bool relative = false;
        // Pixels; with `relative`, ratios to the render size in 1/4096 units.
        u32 width = 0, height = 0;
        u32 levels = 1;
        RdFormat format = RdFormat::A8R8G8B8;
        u8 encode = 0;
        f32 range[4] = {1, 1, 1, 1};
    };
    struct Size {
        u32 width, height, levels;
    };

    const char* getExtension() const override { return "rtex"; }
    bool load(RkStream& stream) override;
    // Writes the description (the size asked for, not the one the detail choice made).
    bool save(RkStream& stream) override;
    void unload() override;

    // Sets the description without making anything (for saving); false (with lastError) when
    // the description is unusable.
    bool describe(const Desc& desc);
    // Sets the description and makes the target at the host's render size; false (with
    // lastError) when the description is unusable or the device refuses it.
    bool make(const Desc& desc);
    // Drops the device texture (before a device reset) and makes it again from the description.
    void lose() { releaseDeviceTexture(); }
    bool restore();

    const Desc& desc() const { return mDesc; }
    void addProperties(RkPropertyList& list) override;

    // The size a target of `desc` gets: relative sizes scale the render size; fixed sizes drop
    // `skip` levels and then halve, one level less each time, while larger than the render
    // size. Sizes stay at least 1 and level counts at least 1 and at most a full chain.
    static Size targetSize(const Desc& desc, u32 skip, u32 renderWidth, u32 renderHeight);

private:
    // Makes the device texture from the description; why not, or empty.
    std::string makeDeviceTexture();

    Desc mDesc;
    bool mDescribed = false;
};
