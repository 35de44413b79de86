#pragma once
// A texture of pixel data ("TEX" files in the native folder, render/tex_format.h): a 1D, 2D,
// cube or volume image with its mip chain, made on the device of the installed TextureHost.
//
// The whole file is checked before anything is made from it: a damaged file fails its load with a
// message saying what is wrong and leaves nothing behind. Loads drop top levels by the user's
// "TextureDetail" choice less the resource's quality bias (rdDetailSkip).
#include <string>

#include "render/device/device.h"
#include "render/textures/tex_format.h"
#include "resource/resource.h"

class TextureHost;

class rTexture : public cResource {
    RK_CLASS(rTexture)

public:
    rTexture() { mAttr = ATTR_NATIVE; }
    ~rTexture() override;
    const char* getExtension() const override { return "tex"; }
    bool load(RkStream& stream) override;
    // Gives the device texture back through the host.
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // The device texture; null until loaded (or made, for the kinds made at run time).
    RdTexture* deviceTexture() const { return mpTexture; }
    u8 kind() const { return mKind; }
    u32 width() const { return mWidth; }
    u32 height() const { return mHeight; }
    u32 depth() const { return mDepth; }
    u32 levelCount() const { return mLevelCount; }
    RdFormat format() const { return mFormat; }
    u8 encode() const { return mEncode; }
    // Scale and offset the shaders apply to what they sample; (1, 1, 1, 1) by default.
    const f32* range() const { return mRange; }
    // 1 / width and 1 / height of the file's top level.
    const f32* texelSize() const { return mTexelSize; }
    // Cube maps: 9 RGB triples of lighting coefficients; zeros otherwise.
    const f32* lighting() const { return mLighting; }
    // Top levels dropped by the detail choice when the texture was loaded.
    u32 skippedLevels() const { return mSkipped; }

    // Why the last load failed (also written to standard error when the resource system loaded it).
    const std::string& lastError() const { return mError; }

protected:
    bool fail(std::string why);
    // The whole stream, refused when larger than `limit`.
    bool readAll(RkStream& stream, std::vector<u8>& out, u64 limit);
    // Takes the device texture and its description from a created texture.
    void adopt(RdTexture* texture, u8 kind, u8 encode, const f32 range[4]);
    void releaseDeviceTexture();

    RdTexture* mpTexture = nullptr;
    u8 mKind = 0;
    u8 mEncode = 0;
    u32 mWidth = 0, mHeight = 0, mDepth = 0;
    u32 mLevelCount = 0;
    RdFormat mFormat = RdFormat::Unknown;
    u32 mSkipped = 0;
    f32 mRange[4] = {1, 1, 1, 1};
    f32 mTexelSize[2] = {0, 0};
    f32 mLighting[tex::kLightingFloats] = {};
    std::string mError;

private:
    bool loadImage(const std::vector<u8>& file, TextureHost& host, RdDevice& device);
};
