// "TEX" files through the writer and back through the loader on the null device.
#include "tools/texture_writer.h"

#include <cstring>

#include "render/textures/texture_testing.h"

namespace {

using namespace textest;
using TextureRoundTrip = NullTextureTest;

// Reads a little-endian u32 from the written bytes, matching how the writer stores its offset
// table.
u32 u32At(const std::vector<u8>& b, size_t at)
{
    return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}

// Each image goes through writeTexture, then the byte layout is checked, then the bytes are loaded
// and every header field and every face's level contents are compared with what went in.
TEST_F(TextureRoundTrip, EveryKindComesBackLevelByLevel)
{
    struct Case {
        const char* what;
        TextureImage image;
    } cases[] = {
        {"1D", patterned(tex::KIND_1D, RdFormat::A8R8G8B8, 37, 1)},
        {"2D with padded rows", patterned(tex::KIND_2D, RdFormat::L8, 7, 3)},
        {"DXT1 in partial blocks", patterned(tex::KIND_2D, RdFormat::DXT1, 6, 5)},
        {"DXT3 narrower than a block", patterned(tex::KIND_2D, RdFormat::DXT3, 2, 9, 1, 2)},
        {"DXT5", patterned(tex::KIND_2D, RdFormat::DXT5, 9, 9)},
        {"cube", patterned(tex::KIND_CUBE, RdFormat::A4R4G4B4, 8, 8)},
        {"volume", patterned(tex::KIND_VOLUME, RdFormat::A16B16G16R16F, 5, 3, 4)},
        {"float", patterned(tex::KIND_2D, RdFormat::A32B32G32R32F, 3, 3, 1, 1)},
    };
    // Values other than the defaults, so the lighting, encode and range fields are proven to
    // survive the round trip rather than merely to match zeros and ones.
    cases[5].image.lighting[0] = 0.5f;
    cases[5].image.lighting[26] = -2.0f;
    cases[6].image.encode = 5;
    cases[6].image.range[2] = 4.0f;
    for (const Case& c : cases) {
        const TextureImage& image = c.image;
        const std::vector<u8> bytes = written(image);
        // The layout: header, lighting for cube maps, offsets, then the levels in order.
        ASSERT_GE(bytes.size(), tex::kHeaderSize);
        // The file must open with the six magic bytes the loader expects.
        EXPECT_EQ(std::memcmp(bytes.data(), "TEX\0\x70\0", 6), 0) << c.what;
        // The offset table follows the header, plus the lighting block for cube maps only; the
        // first level then starts after one 4-byte entry per data block.
        const size_t table = tex::kHeaderSize + (image.kind == tex::KIND_CUBE ? tex::kLightingSize : 0);
        size_t at = table + image.data.size() * 4;
        for (size_t i = 0; i < image.data.size(); ++i) {
            EXPECT_EQ(u32At(bytes, table + 4 * i), at) << c.what << " entry " << i;
            at += image.data[i].size();
        }
        // No padding or trailing bytes: the file ends exactly where the last block ends.
        EXPECT_EQ(bytes.size(), at) << c.what;

        rTexture texture;
        ASSERT_TRUE(load(texture, bytes)) << c.what << ": " << texture.lastError();
        EXPECT_EQ(texture.kind(), image.kind) << c.what;
        EXPECT_EQ(texture.width(), image.width) << c.what;
        EXPECT_EQ(texture.height(), image.height) << c.what;
        // Kinds other than volume load with depth 1, whatever depth the image held.
        EXPECT_EQ(texture.depth(), image.kind == tex::KIND_VOLUME ? image.depth : 1) << c.what;
        EXPECT_EQ(texture.levelCount(), image.levels) << c.what;
        EXPECT_EQ(texture.format(), image.format) << c.what;
        EXPECT_EQ(texture.encode(), image.encode) << c.what;
        EXPECT_EQ(std::memcmp(texture.range(), image.range, sizeof image.range), 0) << c.what;
        EXPECT_EQ(std::memcmp(texture.lighting(), image.lighting, sizeof image.lighting), 0) << c.what;
        RdTexture* made = texture.deviceTexture();
        // Walks the device texture's faces and levels in the same face-major order, data[face *
        // levels + level], that the writer stores.
        for (u32 face = 0; face < made->faceCount(); ++face)
            for (u32 level = 0; level < image.levels; ++level) {
                const std::vector<u8>& expected = image.data[face * image.levels + level];
                ASSERT_EQ(made->levelLayout(level).size, expected.size()) << c.what;
                EXPECT_EQ(std::memcmp(made->levelContents(level, RdCubeFace(face)), expected.data(), expected.size()), 0)
                    << c.what << " face " << face << " level " << level;
            }
    }
}

// Each case changes one thing in a valid 4 x 4 image and expects writeTexture to fail with a
// message containing the given fragment. Fragments such as "kind 6" or "no colour" are not in the
// writer's own messages, so they must come from tex::checkImageHeader.
TEST(TextureWriter, RefusesWhatTheLoaderCannotRead)
{
    using Change = void (*)(TextureImage&);
    struct Case {
        const char* what;
        Change change;
        const char* message;
    } cases[] = {
        {"a level missing", [](TextureImage& i) { i.data.pop_back(); }, "levels of data"},
        {"a level short", [](TextureImage& i) { i.data[1].pop_back(); }, "level 1 of face 0"},
        {"kind 6", [](TextureImage& i) { i.kind = 6; }, "kind 6"},
        {"1D two high", [](TextureImage& i) { i.kind = tex::KIND_1D; }, "1 texel high"},
        {"DXT volume", [](TextureImage& i) { i.kind = tex::KIND_VOLUME, i.format = RdFormat::DXT5; }, "block-compressed"},
        {"wider than the field", [](TextureImage& i) { i.width = 70000; }, "does not fit"},
        {"no levels", [](TextureImage& i) { i.levels = 0, i.data.clear(); }, "no levels"},
        {"depth format", [](TextureImage& i) { i.format = RdFormat::D24S8; }, "no colour"},
    };
    for (const Case& c : cases) {
        // A fresh image for each case, so one change never carries into the next.
        TextureImage image = patterned(tex::KIND_2D, RdFormat::A8R8G8B8, 4, 4);
        c.change(image);
        std::vector<u8> out;
        std::string error;
        EXPECT_FALSE(writeTexture(image, out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
