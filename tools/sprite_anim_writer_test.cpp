// Sprite animation sources: pieces of pictures packed into one texture, and the animation that
// cuts them out again.
#include "tools/sprite_anim_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "foundation/temp_folder_testing.h"
#include "render/textures/texture_testing.h"
#include "tools/content_builder.h"
#include "tools/png_testing.h"
#include "tools/sprite_atlas.h"

namespace {

// A picture whose every texel says where it is.
Rgba8Image numbered(u32 width, u32 height, u8 tag)
{
    // Red holds x, green holds y, blue holds the tag and alpha is 255, so a texel identifies its
    // picture and position while sizes stay below 256.
    Rgba8Image image;
    image.width = width;
    image.height = height;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            image.rgba.insert(image.rgba.end(), {u8(x), u8(y), tag, 255});
    return image;
}

TEST(SpriteAtlas, PicturesLieApartWithTheirEdgesRepeatedAround)
{
    const std::vector<Rgba8Image> pictures = {numbered(30, 10, 1), numbered(8, 40, 2), numbered(20, 20, 3),
                                              numbered(1, 1, 4)};
    Atlas atlas;
    std::string error;
    // The pictures are packed with a padding of 2 inside a side limit of 1024.
    ASSERT_TRUE(packAtlas(pictures, 2, 1024, atlas, error)) << error;
    EXPECT_EQ(atlas.image.width, 64u);
    EXPECT_EQ(atlas.image.height, 64u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Rgba8Image& p = pictures[i];
        const AtlasPlacement at = atlas.placements[i];
        // Each placement, plus its size and padding, must lie inside the atlas.
        ASSERT_LE(at.x + p.width + 2, atlas.image.width);
        ASSERT_LE(at.y + p.height + 2, atlas.image.height);
        // The walk covers the padding ring as well, from -2 up to the size plus one.
        for (s32 y = -2; y < s32(p.height) + 2; ++y)
            for (s32 x = -2; x < s32(p.width) + 2; ++x) {
                // Inside: the picture; around it: its nearest edge texel.
                const u32 sx = u32(std::clamp(x, 0, s32(p.width) - 1)), sy = u32(std::clamp(y, 0, s32(p.height) - 1));
                const u8* texel = atlas.image.texel(u32(s32(at.x) + x), u32(s32(at.y) + y));
                ASSERT_EQ(std::vector<u8>(texel, texel + 4), std::vector<u8>(p.texel(sx, sy), p.texel(sx, sy) + 4))
                    << "picture " << i << " at " << x << ", " << y;
            }
    }
    // A picture 1100 texels wide cannot fit within the 1024 limit, so packing must fail.
    EXPECT_FALSE(packAtlas({numbered(1100, 4, 1)}, 2, 1024, atlas, error));
    EXPECT_EQ(error, "the pictures do not fit a 1024 x 1024 texture");
}

struct Built {
    ContentBuildReport report;
    SprAnmData animation;
    std::string texture;
};

// Writes the source and two pictures into a content tree and runs the whole content build. On
// success it parses the animation and reads the texture back. On a build error it returns only the
// report.
Built build(TestTempFolder& folder, const std::string& source)
{
    folder.write("content/nativePC/menu/anim.anm.txt", source);
    // Each texel is opaque, with x in the green byte and y in the blue byte. For example,
    // 0xFF000905 is the texel at (9, 5).
    folder.write("content/nativePC/menu/wide.png", pngPicture(10, 6, [](u32 x, u32 y) { return 0xFF000000u | x << 8 | y; }));
    // Every texel of this picture is half-transparent white.
    folder.write("content/nativePC/menu/dot.png", pngPicture(4, 4, [](u32, u32) { return 0x80FFFFFFu; }));
    Built built;
    built.report = buildContent(folder / "content", folder / "data");
    if (!built.report.error.empty())
        return built;
    const std::string file = folder.read("data/nativePC/menu/anim.anm");
    std::string error;
    EXPECT_TRUE(sprAnmParse(RkBinaryView(reinterpret_cast<const u8*>(file.data()), file.size()), built.animation, error))
        << error;
    // The texture goes under nativePC/ at the path the source names, "tex\menu\anim", with the
    // extension .tex.
    built.texture = folder.read("data/nativePC/tex/menu/anim.tex");
    return built;
}

// Textures load on a null device.
class SpriteAnimSource : public textest::NullTextureTest {};

TEST_F(SpriteAnimSource, TheBuilderWritesTheAnimationAndTheTextureOfItsPieces)
{
    TestTempFolder folder;
    const Built built = build(folder, "texture tex\\menu\\anim   # where the pieces go\n"
                                      "pivot 32 48\n"
                                      "mips 2\n"
                                      "sprite 0\n"
                                      "piece wide.png\n"
                                      "piece dot.png at 12 3 scale -1 0.5\n"
                                      "piece wide.png crop 2 1 4 3 at 1023 0\n"
                                      "sprite 1\n"
                                      "sprite 2\n"
                                      "piece wide.png at 5 5 scale 2.5 1\n"
                                      "cell 0 0 0 64 0 0 0 0\n");
    ASSERT_EQ(built.report.error, "");
    EXPECT_EQ(built.report.converted, 1u);
    EXPECT_EQ(built.report.copied, 0u); // the pictures are the animation's, not the data tree's
    const SprAnmData& a = built.animation;
    EXPECT_EQ(a.pivotX, 32u);
    EXPECT_EQ(a.pivotY, 48u);
    ASSERT_EQ(a.sprites.size(), 3u);
    ASSERT_EQ(a.sprites[0].size(), 3u);
    EXPECT_TRUE(a.sprites[1].empty());
    EXPECT_EQ(a.cells.size(), 1u);
    const SprAnmPiece &whole = a.sprites[0][0], &dot = a.sprites[0][1], &cut = a.sprites[0][2], &again = a.sprites[2][0];
    EXPECT_EQ(whole.width, 10);
    EXPECT_EQ(whole.height, 6);
    EXPECT_EQ(dot.x, 12);
    // The scales are in 1/256 units: -1 gives -256, 0.5 gives 128, and 2.5 gives 640 below.
    EXPECT_EQ(dot.scaleX, -256);
    EXPECT_EQ(dot.scaleY, 128);
    EXPECT_EQ(cut.x, 1023);
    EXPECT_EQ(cut.width, 4);
    EXPECT_EQ(again.scaleX, 640);
    EXPECT_EQ(again.u, whole.u); // one picture cut one way is packed once
    EXPECT_EQ(again.v, whole.v);
    EXPECT_TRUE(cut.u != whole.u || cut.v != whole.v); // a cut of its own

    // The texture holds each cut where its piece says.
    rTexture texture;
    ASSERT_TRUE(load(texture, std::vector<u8>(built.texture.begin(), built.texture.end()))) << texture.lastError();
    EXPECT_EQ(texture.levelCount(), 2u);
    RdTexture* device = texture.deviceTexture();
    auto argb = [&](u32 x, u32 y) {
        u32 value;
        // Reads one 4-byte texel of level 0, using the level's row pitch to find the row.
        std::memcpy(&value, device->levelContents(0, RdCubeFace::PositiveX) + y * device->levelLayout(0).rowPitch + x * 4, 4);
        return value;
    };
    // The last texel of wide.png is (9, 5), which reads 0xFF000905.
    EXPECT_EQ(argb(whole.u + 9, whole.v + 5), 0xFF000905u);
    EXPECT_EQ(argb(cut.u, cut.v), 0xFF000201u); // the crop starts at (2, 1)
    // The crop's origin (2, 1) plus (3, 2) lands on source texel (5, 3), which reads 0xFF000503.
    EXPECT_EQ(argb(cut.u + 3, cut.v + 2), 0xFF000503u);
    // The top byte is the alpha of dot.png.
    EXPECT_EQ(argb(dot.u, dot.v) >> 24, 0x80u);
}

TEST_F(SpriteAnimSource, MistakesAreReportedWithTheirLine)
{
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"sprite 0\n", "the source names no texture"},
        {"texture ..\\outside\n", "line 1: the texture path ..\\outside is refused: climbs out of its folder"},
        {"texture /abs\n", "line 1: the texture path /abs is refused: absolute"},
        {"texture t\nsprite 1\n", "line 2: sprites are numbered from 0 in order; this one would be 0"},
        {"texture t\npiece wide.png\n", "line 2: a piece belongs to a sprite"},
        {"texture t\nsprite 0\npiece wide.png at 1024 0\n", "line 3: a piece lies at 0 to 1023"},
        {"texture t\nsprite 0\npiece wide.png scale 128 1\n", "line 3: a scale runs from -128 to 127.99"},
        {"texture t\nsprite 0\npiece wide.png crop 0 0 0 4\n", "line 3: a crop has a width and a height"},
        {"texture t\nsprite 0\npiece wide.png at 1\n", "line 3: \"at\" takes 2 numbers"},
        {"texture t\nsprite 0\npiece wide.png turn 1\n", "line 3: unknown piece setting \"turn\""},
        {"texture t\nmips 9\n", "line 2: mips takes a level count from 1 to 8"},
        {"texture t\ncell 1 2 3\n", "line 2: a cell is 8 bytes"},
        {"texture t\nframes 3\n", "line 2: unknown statement \"frames\""},
        {"texture t\npivot 40 32\nsprite 0\npiece dot.png\n", "the pivot 40, 32 is not in 16-pixel steps"},
        {"texture t\nsprite 0\npiece missing.png\n", "missing.png cannot be read"},
        {"texture t\nsprite 0\npiece wide.png crop 8 0 4 4\n", "wide.png: the crop reaches past the 10 x 6 picture"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so output from an earlier case cannot carry over.
        TestTempFolder folder;
        const Built built = build(folder, c.source);
        EXPECT_NE(built.report.error.find(c.message), std::string::npos) << c.source << "\n" << built.report.error;
        // Every error also names the source file it came from.
        EXPECT_NE(built.report.error.find("nativePC/menu/anim.anm.txt: "), std::string::npos) << built.report.error;
    }
}

} // namespace
