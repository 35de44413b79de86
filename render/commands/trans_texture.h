#pragma once
// Textures as elements: 2D, array (a 2D texture holding the slices side by side down its
// height), cube and volume. Render targets made with FLAG_TWO_COPIES keep two device
// textures while the registry asks for two copies (SLI), one per frame.
#include "render/commands/trans_element.h"

class cTrans::TextureBase : public cTrans::Element {
    RK_ABSTRACT_CLASS(cTrans::TextureBase)

public:
    // "Texture Desc".
    u16 mWidth = 0, mHeight = 0, mDepth = 1;
    u8 mArrayCount = 1;
    u8 mLevelCount = 0; // 4 bits in the stored form
    u8 mEncode = 0;     // 3 bits: how the texels are encoded, for the texture resources
    u32 mFormat = 0;    // RdFormat code
    f32 mRange[4] = {1, 1, 1, 1};

    RdFormat format() const { return RdFormat(mFormat); }
    // Size as a ratio of the render size (what shaders use for relative targets).
    f32 widthRatio() const { return mWidthRatio; }
    f32 heightRatio() const { return mHeightRatio; }
    u32 copyCount() const { return mTexture[1] ? 2 : 1; }
    // The device texture of a frame's copy index (the only one when there is one copy).
    RdTexture* deviceTexture(u32 copy = 0) const { return mTexture[copy < 2 && mTexture[copy] ? copy : 0]; }
    // Borrowed surface of one level (and face): valid while the texture lives.
    RdSurface* surface(u32 copy, u32 level, RdCubeFace face = RdCubeFace::PositiveX) const;

    // Clears every level of every copy to `color` (0xAARRGGBB). Render targets are cleared
    // through the device, on the thread that holds it; other textures through their CPU copy,
    // for the 32-bit colour formats. False when the texture cannot be filled.
    virtual bool fill(u32 color);

    void lose() override;
    void restore() override;
    void dropDevice() override;
    void addProperties(RkPropertyList& list) override;

protected:
    TextureBase(RdResourceType type, u32 flags) : Element(flags), mType(type) {}
    ~TextureBase() override;
    // Fills the description from what was asked: the level count (0: the full chain) and
    // power-of-two rounding when the device needs it.
    void describe(const TransElementRegistry& registry, u32 width, u32 height, u32 depth, u32 levels,
                  RdFormat format);
    void setRatios(f32 width, f32 height) { mWidthRatio = width; mHeightRatio = height; }
    RdResourceType resourceType() const { return mType; }

private:
    RdResult makeTexture(RdDevice& device, RdTexture** out);
    RdPool pool() const;
    u32 usage() const;

    RdResourceType mType;
    RdTexture* mTexture[2] = {};
    f32 mWidthRatio = 0, mHeightRatio = 0;
    u32 mAskedWidth = 0, mAskedHeight = 0, mAskedLevels = 0; // as asked, before rounding
    u32 mLevelRequest = 0; // 0: the full chain of whatever size the texture has
};

class cTrans::Texture : public cTrans::TextureBase {
    RK_CLASS(cTrans::Texture)

public:
    // Null when the list is full.
    static Texture* create(TransElementRegistry& registry, u32 width, u32 height, u32 levels, RdFormat format,
                           u32 flags);
    // Sized as parts of the render size (at least 1 x 1), and sized again after every reset.
    static Texture* createRelative(TransElementRegistry& registry, f32 widthRatio, f32 heightRatio, u32 levels,
                                   RdFormat format, u32 flags);

protected:
    Texture() : TextureBase(RdResourceType::Texture, 0) {}
};

class cTrans::ArrayTexture : public cTrans::TextureBase {
    RK_CLASS(cTrans::ArrayTexture)

public:
    static ArrayTexture* create(TransElementRegistry& registry, u32 width, u32 height, u32 slices, RdFormat format,
                                u32 flags);
    // The rows of slice `slice` in the device texture.
    RdRect sliceRect(u32 slice) const;

protected:
    ArrayTexture() : TextureBase(RdResourceType::Texture, 0) {}
};

class cTrans::CubeTexture : public cTrans::TextureBase {
    RK_CLASS(cTrans::CubeTexture)

public:
    static CubeTexture* create(TransElementRegistry& registry, u32 edge, u32 levels, RdFormat format, u32 flags);

protected:
    CubeTexture() : TextureBase(RdResourceType::CubeTexture, 0) {}
};

class cTrans::VolumeTexture : public cTrans::TextureBase {
    RK_CLASS(cTrans::VolumeTexture)

public:
    static VolumeTexture* create(TransElementRegistry& registry, u32 width, u32 height, u32 depth, u32 levels,
                                 RdFormat format, u32 flags);

protected:
    VolumeTexture() : TextureBase(RdResourceType::VolumeTexture, 0) {}
};

// Levels of a full mip chain for the asked size (floor(log2(max(width, height, depth))) + 1).
u32 transFullLevels(u32 width, u32 height, u32 depth = 1);
// The next power of two at or above `size`, at most 2^15.
u32 transPow2(u32 size);
