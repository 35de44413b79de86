// Render-target descriptions ("RTX") and run-time textures ("2TX") on the null device.
#include "render/textures/render_target_texture.h"

#include <cstring>

#include "render/textures/runtime_texture.h"
#include "render/textures/texture_testing.h"

namespace {

using namespace textest;
using RenderTargetTest = NullTextureTest;
using Desc = rRenderTargetTexture::Desc;

// Builds a fixed-size description with the default format, encode and range.
Desc fixed(u32 width, u32 height, u32 levels, u8 kind = tex::KIND_2D)
{
    Desc d;
    d.kind = kind;
    d.width = width;
    d.height = height;
    d.levels = levels;
    return d;
}

// Ratios are in 1/4096 units, so 4096 is the full render size.
Desc relative(u32 ratioWidth, u32 ratioHeight, u32 levels = 1)
{
    Desc d = fixed(ratioWidth, ratioHeight, levels);
    d.relative = true;
    return d;
}

// Returns the header bytes that save() writes, and expects the save to succeed.
std::vector<u8> saved(rRenderTargetTexture& target)
{
    RkMemoryStream stream;
    EXPECT_TRUE(target.save(stream));
    return std::vector<u8>(stream.data(), stream.data() + stream.getSize());
}

// Example trace for "two levels halved three times": 2048 x 64 at 300 x 300 halves to 1024 x 32,
// then 512 x 16, then 256 x 8, while levels drop 2, 1, 1, 1.
TEST(RenderTargetSize, FollowsTheRenderSizeAndNeverLosesItsLastLevel)
{
    struct Case {
        const char* what;
        Desc desc;
        u32 skip, renderWidth, renderHeight;
        u32 width, height, levels;
    } cases[] = {
        {"half the render size", relative(2048, 2048), 0, 1280, 720, 640, 360, 1},
        {"a quarter wide, full height", relative(1024, 4096, 3), 0, 1280, 720, 320, 720, 3},
        {"a tiny ratio is one texel", relative(1, 1), 0, 1280, 720, 1, 1, 1},
        {"twice the render size", relative(8192, 8192), 0, 640, 360, 1280, 720, 1},
        {"relative levels beyond the chain", relative(4, 4, 5), 0, 1280, 720, 1, 1, 1},
        {"fixed within the render size", fixed(512, 256, 10), 0, 1280, 720, 512, 256, 10},
        {"fixed, halved to fit", fixed(1024, 1024, 11), 0, 1280, 720, 512, 512, 10},
        {"fixed, detail skip", fixed(1024, 512, 11), 2, 1280, 720, 256, 128, 9},
        {"one level stays one when halved", fixed(4096, 4096, 1), 0, 640, 360, 256, 256, 1},
        {"one level stays one when skipped", fixed(256, 256, 1), 2, 1280, 720, 64, 64, 1},
        {"two levels halved three times", fixed(2048, 64, 2), 0, 300, 300, 256, 8, 1},
        {"a 1D target is one high", fixed(4096, 1, 1, tex::KIND_1D), 0, 1280, 720, 1024, 1, 1},
        {"a cube stays square", fixed(1024, 1024, 1, tex::KIND_CUBE), 0, 1280, 720, 512, 512, 1},
        {"an empty render size leaves one texel", fixed(64, 64, 7), 0, 0, 0, 1, 1, 1},
    };
    // Each case names itself, so a mismatch shows which row failed.
    for (const Case& c : cases) {
        const rRenderTargetTexture::Size size =
            rRenderTargetTexture::targetSize(c.desc, c.skip, c.renderWidth, c.renderHeight);
        EXPECT_EQ(size.width, c.width) << c.what;
        EXPECT_EQ(size.height, c.height) << c.what;
        EXPECT_EQ(size.levels, c.levels) << c.what;
    }
}

TEST_F(RenderTargetTest, SavedDescriptionLoadsAndFollowsTheRenderSize)
{
    rRenderTargetTexture made;
    // 2048/4096 of 1280 is 640 and 1024/4096 of 720 is 180.
    Desc d = relative(2048, 1024);
    // Non-default format, encode and range check that every field survives a save and load.
    d.format = RdFormat::A16B16G16R16F;
    d.encode = 3;
    d.range[1] = 0.25f;
    ASSERT_TRUE(made.make(d)) << made.lastError();
    EXPECT_EQ(made.width(), 640u);
    EXPECT_EQ(made.height(), 180u);
    EXPECT_TRUE(made.deviceTexture()->usage() & RD_USAGE_RENDER_TARGET);
    EXPECT_EQ(made.deviceTexture()->pool(), RdPool::Default);

    rRenderTargetTexture loaded;
    std::vector<u8> bytes = saved(made);
    ASSERT_TRUE(load(loaded, bytes)) << loaded.lastError();
    EXPECT_TRUE(loaded.desc().relative);
    EXPECT_EQ(loaded.desc().width, 2048u);
    EXPECT_EQ(loaded.desc().height, 1024u);
    EXPECT_EQ(loaded.format(), RdFormat::A16B16G16R16F);
    EXPECT_EQ(loaded.encode(), 3);
    EXPECT_EQ(loaded.range()[1], 0.25f);
    // Saving the loaded target gives back exactly the bytes it was loaded from.
    EXPECT_EQ(saved(loaded), bytes);

    // A device reset needs the targets dropped; they are made again at the new render size.
    RdPresentParams params = device->presentParams();
    // The null device refuses a reset while these default-pool targets still hold textures.
    EXPECT_EQ(device->reset(params), RdResult::InvalidCall);
    loaded.lose();
    made.lose();
    EXPECT_EQ(loaded.deviceTexture(), nullptr);
    EXPECT_EQ(device->reset(params), RdResult::Ok);
    // After the new render size the same ratios give 2048 x 1920 / 4096 = 960 and 1024 x 1080 /
    // 4096 = 270.
    host->setRenderSize(1920, 1080);
    ASSERT_TRUE(loaded.restore());
    EXPECT_EQ(loaded.width(), 960u);
    EXPECT_EQ(loaded.height(), 270u);
}

// The expected width 128 = 512 >> 2 shows a skip of two at detail 2, even though the description
// asks for one level, which stays one.
TEST_F(RenderTargetTest, FixedTargetsTakeTheDetailSkipOfAFullChain)
{
    rRenderTargetTexture made;
    ASSERT_TRUE(made.describe(fixed(512, 512, 1)));
    std::vector<u8> bytes = saved(made);
    host->setTextureDetail(2);
    rRenderTargetTexture loaded;
    ASSERT_TRUE(load(loaded, bytes)) << loaded.lastError();
    EXPECT_EQ(loaded.width(), 128u);
    EXPECT_EQ(loaded.levelCount(), 1u);
}

TEST_F(RenderTargetTest, TwoDimensionalTargetsOneHighAreSavedAsOneDimensional)
{
    rRenderTargetTexture made;
    ASSERT_TRUE(made.describe(fixed(256, 1, 1)));
    // The low four bits of byte 6 hold the kind.
    EXPECT_EQ(saved(made)[6] & 0x0F, tex::KIND_1D);
}

// Each case corrupts a copy of a valid 64 x 64 one-level header; a 64 x 64 full chain has 7
// levels, hence the message for 8.
TEST_F(RenderTargetTest, MalformedDescriptionsFailWithAClearMessage)
{
    rRenderTargetTexture good;
    ASSERT_TRUE(good.describe(fixed(64, 64, 1)));
    const std::vector<u8> base = saved(good);
    struct Case {
        const char* what;
        void (*change)(std::vector<u8>&);
        const char* message;
    } cases[] = {
        {"magic", [](std::vector<u8>& b) { b[0] = 'T'; }, "not an RTX file"},
        {"version", [](std::vector<u8>& b) { b[4] = 1; }, "version 1"},
        {"no render-target bit", [](std::vector<u8>& b) { b[7] = tex::FLAG_RELATIVE; }, "not marked as a render target"},
        {"volume", [](std::vector<u8>& b) { b[6] = tex::KIND_VOLUME; }, "volume"},
        {"kind 9", [](std::vector<u8>& b) { b[6] = 9; }, "kind 9"},
        {"cube with one face", [](std::vector<u8>& b) { b[6] = tex::KIND_CUBE; }, "6 faces, not 1"},
        {"zero ratio", [](std::vector<u8>& b) { b[7] |= tex::FLAG_RELATIVE, b[12] = b[13] = 0; }, "empty"},
        {"DXT target", [](std::vector<u8>& b) { std::memcpy(&b[20], "DXT5", 4); }, "cannot be drawn into"},
        {"depth format", [](std::vector<u8>& b) { b[20] = u8(RdFormat::D24S8), b[21] = 0; }, "no colour"},
        {"no levels", [](std::vector<u8>& b) { b[8] = 0; }, "no levels"},
        {"levels beyond the chain", [](std::vector<u8>& b) { b[8] = 8; }, "more than the 7"},
        {"short", [](std::vector<u8>& b) { b.resize(20); }, "too short"},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes = base;
        c.change(bytes);
        rRenderTargetTexture target;
        EXPECT_FALSE(load(target, bytes)) << c.what;
        EXPECT_NE(target.lastError().find(c.message), std::string::npos) << c.what << ": " << target.lastError();
        EXPECT_EQ(target.deviceTexture(), nullptr) << c.what;
        // The failed load left nothing described, so there is nothing to restore.
        EXPECT_FALSE(target.restore()) << c.what; // nothing described, nothing made
    }
}

// A run-time texture accepts any file without making a device texture, and always saves a header
// of the fixed header size whose first eight bytes are set and the rest zero.
TEST_F(RenderTargetTest, RuntimeTexturesIgnoreTheirFileAndAreMadeByCode)
{
    r2Texture texture;
    const std::vector<u8> junk = {'n', 'o', 't', 'h', 'i', 'n', 'g'};
    EXPECT_TRUE(load(texture, junk));
    EXPECT_EQ(texture.deviceTexture(), nullptr);

    RkMemoryStream out;
    ASSERT_TRUE(texture.save(out));
    std::vector<u8> header(tex::kHeaderSize, 0);
    std::memcpy(header.data(), "2TX\0\1\0\0\0", 8);
    EXPECT_EQ(std::vector<u8>(out.data(), out.data() + out.getSize()), header);

    ASSERT_TRUE(texture.make(tex::KIND_2D, 32, 16, 1, 0, RdFormat::A8R8G8B8, RD_USAGE_DYNAMIC, RdPool::Default));
    // Six is the full chain of a 32 x 16 texture.
    EXPECT_EQ(texture.levelCount(), 6u);
    EXPECT_EQ(texture.deviceTexture()->usage(), u32(RD_USAGE_DYNAMIC));
    ASSERT_TRUE(texture.make(tex::KIND_1D, 32, 16, 1, 1, RdFormat::L8, 0, RdPool::Managed));
    // A 1D texture is one high whatever height is asked for.
    EXPECT_EQ(texture.height(), 1u);
    EXPECT_FALSE(texture.make(tex::KIND_CUBE, 8, 8, 1, 1, RdFormat::D16, 0, RdPool::Managed));
    // The device refuses a D16 cube, and the error names the device's result.
    EXPECT_NE(texture.lastError().find("D3DERR_INVALIDCALL"), std::string::npos) << texture.lastError();
    EXPECT_EQ(texture.deviceTexture(), nullptr);
}

} // namespace
