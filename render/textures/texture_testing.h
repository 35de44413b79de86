#pragma once
// For texture tests: a null device behind an installed TextureHost, "TEX" files made by the
// writer with a pattern in every level, and loads from memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/memory_stream.h"
#include "render/null/null_device.h"
#include "render/textures/texture_host.h"
#include "render/textures/texture_resource.h"
#include "tools/texture_writer.h"

namespace textest {

// A texture of `levels` levels (0: a full chain) whose bytes say where they are.
inline TextureImage patterned(u8 kind, RdFormat format, u32 width, u32 height, u32 depth = 1, u32 levels = 0)
{
    TextureImage image;
    image.kind = kind;
    image.format = format;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.levels = levels ? levels : rdFullMipCount(width, height, kind == tex::KIND_VOLUME ? depth : 1);
    const RdFormatInfo& info = *rdFormatInfo(format);
    for (u32 face = 0; face < tex::faceCount(kind); ++face)
        for (u32 level = 0; level < image.levels; ++level) {
            const RdLevelLayout layout =
                rdLevelLayout(info, width, height, kind == tex::KIND_VOLUME ? depth : 1, level);
            std::vector<u8> bytes(size_t(layout.size));
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = u8(i * 7 + level * 31 + face * 59 + 1);
            image.data.push_back(std::move(bytes));
        }
    return image;
}

inline std::vector<u8> written(const TextureImage& image)
{
    std::vector<u8> out;
    std::string error;
    EXPECT_TRUE(writeTexture(image, out, error)) << error;
    return out;
}

// A texture resource loaded from an image on the installed host, outside the resource system.
inline rTexture* loadedTexture(const TextureImage& image)
{
    const std::vector<u8> bytes = written(image);
    auto* texture = new rTexture();
    RkMemoryStream in(bytes.data(), bytes.size());
    EXPECT_TRUE(texture->load(in)) << texture->lastError();
    return texture;
}

class NullTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RdPresentParams params;
        params.backBufferWidth = 64;
        params.backBufferHeight = 64;
        RdDevice* created = nullptr;
        ASSERT_EQ(driver.createDevice(params, &created), RdResult::Ok);
        device.reset(static_cast<RdNullDevice*>(created));
        host = std::make_unique<FixedTextureHost>(device.get());
        TextureHost::install(host.get());
    }

    void TearDown() override
    {
        TextureHost::install(nullptr);
        host.reset();
        device.reset();
    }

    // Loads `bytes` into `texture` as the resource system would, without one.
    static bool load(rTexture& texture, const std::vector<u8>& bytes)
    {
        RkMemoryStream stream(bytes.data(), bytes.size());
        return texture.load(stream);
    }

    RdNullDriver driver;
    std::unique_ptr<RdNullDevice> device;
    std::unique_ptr<FixedTextureHost> host;
};

} // namespace textest
