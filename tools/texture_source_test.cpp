// Texture sources: pictures and settings into "TEX", "RTX" and "2TX" files, and the content
// builder's handling of them.
#include "tools/texture_source.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "foundation/temp_folder_testing.h"
#include "model/light_harmonics.h"
#include "render/textures/render_target_texture.h"
#include "render/textures/system_textures.h"
#include "render/textures/texture_testing.h"
#include "resource/resource_system.h"
#include "tools/content_builder.h"
#include "tools/dxt_test_decoder.h"
#include "tools/png_testing.h"

namespace {

using namespace textest;

// The 32-bit word of an A8R8G8B8 texel: 0xAARRGGBB.
u32 argbAt(RdTexture* texture, u32 level, u32 x, u32 y, RdCubeFace face = RdCubeFace::PositiveX, u32 z = 0)
{
    const RdLevelLayout layout = texture->levelLayout(level);
    u32 value;
    std::memcpy(&value, texture->levelContents(level, face) + z * layout.slicePitch + y * layout.rowPitch + x * 4, 4);
    return value;
}

class TextureSourceTest : public NullTextureTest {
protected:
    rTexture& build(const std::string& settings, const std::string& picture)
    {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_TRUE(buildTextureSource(settings, picture, bytes, error)) << error;
        textures.push_back(std::make_unique<rTexture>());
        EXPECT_TRUE(load(*textures.back(), bytes)) << textures.back()->lastError();
        return *textures.back();
    }

    void TearDown() override
    {
        textures.clear();
        NullTextureTest::TearDown();
    }

    std::vector<std::unique_ptr<rTexture>> textures;
};

TEST_F(TextureSourceTest, PictureBecomesATextureWithItsMipChain)
{
    const u32 colors[4] = {0xFF0000FF, 0x80FF0000, 0x4000FF00, 0x00FFFFFF};
    rTexture& t = build("", pngPicture(4, 2, [&](u32 x, u32 y) { return colors[(x / 2) + 2 * y] | (x % 2); })); // row 0 on top
    EXPECT_EQ(t.format(), RdFormat::A8R8G8B8);
    ASSERT_EQ(t.levelCount(), 3u);
    RdTexture* d = t.deviceTexture();
    EXPECT_EQ(argbAt(d, 0, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(argbAt(d, 0, 3, 0), 0x80FF0001u);
    EXPECT_EQ(argbAt(d, 0, 2, 1), 0x00FFFFFFu);
    // Each smaller level is the mean of the texels it covers.
    EXPECT_EQ(argbAt(d, 1, 0, 0), 0xA0008080u);
    EXPECT_EQ(argbAt(d, 1, 1, 0), 0x40FF8080u);
    EXPECT_EQ(argbAt(d, 2, 0, 0), 0x70808080u);
}

TEST_F(TextureSourceTest, SettingsChooseFormatLevelsAndShaderValues)
{
    const std::string grey = pngPicture(6, 6, [](u32 x, u32 y) { return 0xC0000000u | (x * 40 + y) * 0x010101u; });
    rTexture& l8 = build("format = L8\nmips = 1\n", grey);
    EXPECT_EQ(l8.levelCount(), 1u);
    EXPECT_EQ(l8.deviceTexture()->levelContents(0)[1 * 8 + 2], 2 * 40 + 1); // rows padded to 8 bytes

    rTexture& a8l8 = build("format = a8l8 # names in any case\n", grey);
    EXPECT_EQ(a8l8.deviceTexture()->levelContents(0)[1], 0xC0);

    rTexture& dxt = build("format = DXT5\nencode = 2\nrange = 2 0.5 0.5 1\n", grey);
    EXPECT_EQ(dxt.encode(), 2);
    EXPECT_EQ(dxt.range()[0], 2.0f);
    ASSERT_EQ(dxt.levelCount(), 3u);
    const RdLevelLayout layout = dxt.deviceTexture()->levelLayout(0);
    EXPECT_EQ(layout.rowPitch, 32u); // 6 wide: two whole blocks
    EXPECT_EQ(layout.rows, 2u);
    for (u32 y = 0; y < 6; ++y)
        for (u32 x = 0; x < 6; ++x) {
            std::array<u8, 4> texel = dxttest::texel(RdFormat::DXT5, dxt.deviceTexture()->levelContents(0), 32, x, y);
            EXPECT_NEAR(texel[0], int(x * 40 + y), 12) << x << "," << y;
            EXPECT_EQ(texel[3], 0xC0);
        }
}

TEST_F(TextureSourceTest, AutomaticLightingProjectsTheCubesFaces)
{
    // White all round: the same light from every side, a response of 1.
    rTexture& white = build("kind = cube\nsize = 16x16\ncolor = FFFFFFFF\nmips = 1\nlighting = auto\n", "");
    LightHarmonics all;
    all.addCoefficients(white.lighting(), {1, 1, 1});
    EXPECT_NEAR(all.c[0][0], 3.544908f, 1e-3f); // 4 pi Y00
    for (u32 k = 1; k < 9; ++k)
        EXPECT_NEAR(all.c[k][1], 0.0f, 1e-4f) << k;
    EXPECT_NEAR(all.evaluate({0.6f, 0.8f, 0}).x, 1.0f, 1e-3f);

    // Only the +Y face lit, in red: light from above and none from below or the sides' red.
    rTexture& sky = build("kind = cube\nsize = 16x16\nmips = 1\nlighting = auto\n"
                          "color = FF000000 FF000000 FFFF0000 FF000000 FF000000 FF000000\n",
                          "");
    LightHarmonics above;
    above.addCoefficients(sky.lighting(), {1, 1, 1});
    EXPECT_NEAR(above.c[0][0], 3.544908f / 6.0f, 1e-3f); // a sixth of the sphere
    EXPECT_GT(above.c[1][0], 0.1f);                    // along +y
    EXPECT_NEAR(above.c[2][0], 0.0f, 1e-4f);
    EXPECT_NEAR(above.c[3][0], 0.0f, 1e-4f);
    EXPECT_EQ(above.c[0][1], 0.0f);
    EXPECT_GT(above.evaluate({0, 1, 0}).x, 0.4f);
    EXPECT_LT(above.evaluate({0, -1, 0}).x, 0.05f);
}

TEST_F(TextureSourceTest, CubeFacesAndVolumeSlicesComeFromTheirPicture)
{
    const u32 faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    rTexture& cube = build("kind = cube\nlighting = 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9\n",
                           pngPicture(24, 4, [&](u32 x, u32) { return faces[x / 4]; }));
    EXPECT_EQ(cube.kind(), tex::KIND_CUBE);
    EXPECT_EQ(cube.width(), 4u);
    EXPECT_EQ(cube.lighting()[2], 3.0f);
    for (u32 f = 0; f < 6; ++f)
        EXPECT_EQ(argbAt(cube.deviceTexture(), 2, 0, 0, RdCubeFace(f)), faces[f]) << f;

    rTexture& volume = build("kind = volume\ndepth = 3\nmips = 1\n", pngPicture(2, 6, [](u32, u32 y) { return 0xFF000000u | y / 2; }));
    EXPECT_EQ(volume.kind(), tex::KIND_VOLUME);
    EXPECT_EQ(volume.height(), 2u);
    EXPECT_EQ(volume.depth(), 3u);
    for (u32 z = 0; z < 3; ++z)
        EXPECT_EQ(argbAt(volume.deviceTexture(), 0, 1, 1, RdCubeFace::PositiveX, z), 0xFF000000u | z);

    rTexture& line = build("kind = 1d\n", pngPicture(8, 1, [](u32 x, u32) { return 0xFF000000u | x; }));
    EXPECT_EQ(line.kind(), tex::KIND_1D);
    EXPECT_EQ(line.levelCount(), 4u);
}

TEST_F(TextureSourceTest, SettingsAloneMakeColouredAndNoisePictures)
{
    rTexture& flat = build("size = 4x2\ncolor = 80112233\nformat = X8R8G8B8\n", "");
    EXPECT_EQ(argbAt(flat.deviceTexture(), 0, 3, 1), 0xFF112233u);
    EXPECT_EQ(flat.levelCount(), 3u);

    rTexture& cube = build("kind = cube\nsize = 2x2\ncolor = FF000001 FF000002 FF000003 FF000004 FF000005 FF000006\n", "");
    for (u32 f = 0; f < 6; ++f)
        EXPECT_EQ(argbAt(cube.deviceTexture(), 0, 1, 1, RdCubeFace(f)), 0xFF000001u + f);

    std::vector<u8> a, b, c;
    std::string error;
    ASSERT_TRUE(buildTextureSource("size = 16x16\nnoise = 7\n", "", a, error));
    ASSERT_TRUE(buildTextureSource("size = 16x16\nnoise = 7\n", "", b, error));
    ASSERT_TRUE(buildTextureSource("size = 16x16\nnoise = 8\n", "", c, error));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(TextureSourceTest, CurvesMakeRampsMasksAndFloatLookups)
{
    // A ramp: the first column at the curve's start, the last at its end.
    rTexture& ramp = build("kind = 1d\nsize = 256x1\ncurve = 0:0 1:1\nmips = 1\n", "");
    EXPECT_EQ(argbAt(ramp.deviceTexture(), 0, 0, 0), 0xFF000000u);
    EXPECT_EQ(argbAt(ramp.deviceTexture(), 0, 128, 0), 0xFF808080u);
    EXPECT_EQ(argbAt(ramp.deviceTexture(), 0, 255, 0), 0xFFFFFFFFu);

    // Radial: the centre at x = 0, the middle of the nearer edge and beyond at x = 1.
    rTexture& mask = build("size = 16x8\ncurve = 0:1 1:0\nshape = radial\nmips = 1\n", "");
    EXPECT_EQ(argbAt(mask.deviceTexture(), 0, 8, 4) & 0xFF, 210u); // half a texel off the centre: 1 - 0.177
    EXPECT_EQ(argbAt(mask.deviceTexture(), 0, 8, 0) & 0xFF, 30u);  // 3.5 texels up of the 4 to the edge
    EXPECT_EQ(argbAt(mask.deviceTexture(), 0, 0, 0) & 0xFF, 0u);

    // R32F keeps the curve's own values, beyond 0..1 too, and halves them for its mip levels.
    rTexture& lookup = build("kind = 1d\nformat = R32F\nsize = 4x1\ncurve = 0:-1 1:5\n", "");
    ASSERT_EQ(lookup.format(), RdFormat::R32F);
    ASSERT_EQ(lookup.levelCount(), 3u);
    auto value = [&](u32 level, u32 x) {
        f32 v;
        std::memcpy(&v, lookup.deviceTexture()->levelContents(level, RdCubeFace::PositiveX) + x * 4, 4);
        return v;
    };
    EXPECT_FLOAT_EQ(value(0, 0), -1.0f);
    EXPECT_FLOAT_EQ(value(0, 3), 5.0f);
    EXPECT_FLOAT_EQ(value(1, 1), 0.5f * (value(0, 2) + value(0, 3)));
    EXPECT_FLOAT_EQ(value(2, 0), 2.0f); // the mean of the straight line
}

TEST(TextureSource, ErrorsNameWhatIsWrong)
{
    const std::string picture = pngPicture(4, 4, [](u32, u32) { return 0xFFFFFFFFu; });
    struct Case {
        const char* settings;
        bool withPicture;
        const char* message;
    } cases[] = {
        {"colour = FFFFFFFF\n", true, "line 1: unknown key \"colour\""},
        {"mips = 1\nmips = 2\n", true, "line 2: \"mips\" is given twice"},
        {"# fine\nformat DXT1\n", true, "line 2: expected key = value"},
        {"format = RGB\n", true, "format \"RGB\""},
        {"format = R32F\n", true, "R32F textures are made from a curve"},
        {"size = 8x1\ncurve = 0:0\n", false, "at least two points"},
        {"size = 8x1\ncurve = 0:0 0:1\n", false, "from left to right"},
        {"size = 8x1\ncurve = 0:0 1-1\n", false, "\"1-1\" is not x:y"},
        {"size = 8x1\ncurve = 0:0 1:\n", false, "\"1:\" is not x:y"},
        {"size = 8x1\ncurve = 0:0 1:1\nshape = round\n", false, "ramp or radial"},
        {"size = 8x1\ncolor = FFFFFFFF\nshape = radial\n", false, "shape belongs to a curve"},
        {"curve = 0:0 1:1\n", true, "a curve makes the whole picture"},
        {"kind = cube\nsize = 4x4\ncurve = 0:0 1:1\n", false, "a curve makes the whole picture"},
        {"format = D16\n", true, "does not write D16"},
        {"kind = sphere\n", true, "kind \"sphere\""},
        {"depth = 2\n", true, "depth is given for volume textures"},
        {"kind = volume\n", true, "depth is given for volume textures"},
        {"kind = volume\ndepth = 3\n", true, "cannot hold 3 slices"},
        {"kind = cube\n", true, "six square faces"},
        {"lighting = 1 2 3\n", true, "lighting takes 27 numbers"},
        {"kind = 1d\n", true, "1 texel high"},
        {"mips = 4\n", true, "4 levels are more than the 3"},
        {"mips = 17\n", true, "mips \"17\""},
        {"range = 1 2 x 4\n", true, "\"x\" is not a number"},
        {"encode = 8\n", true, "encode \"8\""},
        {"size = 4x4\n", true, "this source has one"},
        {"color = FFFFFFFF\n", false, "need a size"},
        {"size = 4x4\n", false, "either a color or a noise seed"},
        {"size = 4x4\ncolor = FFFFFFFF\nnoise = 1\n", false, "either a color or a noise seed"},
        {"size = 4x0\ncolor = FFFFFFFF\n", false, "size \"4x0\""},
        {"size = 4x4\ncolor = FFFFFFFFF\n", false, "AARRGGBB"},
        {"kind = cube\nsize = 4x4\ncolor = FFFFFFFF FFFFFFFF\n", false, "one per face (6)"},
    };
    for (const Case& c : cases) {
        std::vector<u8> out;
        std::string error;
        EXPECT_FALSE(buildTextureSource(c.settings, c.withPicture ? picture : "", out, error)) << c.settings;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.settings << ": " << error;
    }
    std::vector<u8> out;
    std::string error;
    EXPECT_FALSE(buildTextureSource("", "GIF89a", out, error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
    EXPECT_FALSE(buildTextureSource("", picture.substr(0, 40), out, error));
    EXPECT_NE(error.find("cannot be decoded"), std::string::npos) << error;
}

TEST_F(TextureSourceTest, RenderTargetAndRuntimeSourcesWriteTheirHeaders)
{
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(buildRenderTargetSource("ratio = 0.5 0.25\nformat = A16B16G16R16F\nmips = 2\n", bytes, error)) << error;
    rRenderTargetTexture target;
    ASSERT_TRUE(load(target, bytes)) << target.lastError();
    EXPECT_TRUE(target.desc().relative);
    EXPECT_EQ(target.desc().width, 2048u);
    EXPECT_EQ(target.desc().height, 1024u);
    EXPECT_EQ(target.width(), 640u);
    EXPECT_EQ(target.levelCount(), 2u);
    ASSERT_TRUE(buildRenderTargetSource("size = 256x256\nkind = cube\n", bytes, error)) << error;
    ASSERT_TRUE(load(target, bytes)) << target.lastError();
    EXPECT_EQ(target.kind(), tex::KIND_CUBE);
    EXPECT_FALSE(target.desc().relative);

    struct Case {
        const char* settings;
        const char* message;
    } cases[] = {
        {"format = DXT1\nsize = 4x4\n", "cannot be drawn into"},
        {"kind = volume\nsize = 4x4\n", "kind \"volume\""},
        {"size = 4x4\nratio = 1\n", "either a size or a ratio"},
        {"", "either a size or a ratio"},
        {"ratio = 0\n", "above 0 and at most 16"},
        {"ratio = 17\n", "above 0 and at most 16"},
        {"ratio = 1 2 3\n", "ratio takes 2 numbers"},
        {"size = 64x64\nmips = 8\n", "more than the 7"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(buildRenderTargetSource(c.settings, bytes, error)) << c.settings;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.settings << ": " << error;
    }

    ASSERT_TRUE(buildRuntimeTextureSource("# filled by the movie player\n", bytes, error));
    EXPECT_EQ(bytes.size(), tex::kHeaderSize);
    EXPECT_EQ(std::memcmp(bytes.data(), "2TX\0\1\0\0\0", 8), 0);
    EXPECT_FALSE(buildRuntimeTextureSource("size = 4x4\n", bytes, error));
}

TEST(TextureSource, ContentBuilderPairsPicturesWithTheirSettings)
{
    TestTempFolder folder;
    const std::string picture = pngPicture(8, 8, [](u32 x, u32 y) { return 0xFF000000u | x << 8 | y; });
    folder.write("content/nativePC/tex/both.tex.png", picture);
    folder.write("content/nativePC/tex/both.tex.txt", "format = DXT1\nmips = 2\n");
    folder.write("content/nativePC/tex/picture.tex.png", picture);
    folder.write("content/nativePC/tex/settings.tex.txt", "size = 2x2\ncolor = FF102030\n");
    folder.write("content/nativePC/tex/target.rtex.txt", "ratio = 1\n");
    folder.write("content/nativePC/tex/runtime.tex2.txt", "");
    ContentBuildReport report = buildContent(folder / "content", folder / "data");
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(report.converted, 5u);
    EXPECT_EQ(report.copied, 0u);
    std::vector<std::string> built;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "data/nativePC/tex"))
        built.push_back(entry.path().filename().string());
    std::sort(built.begin(), built.end());
    EXPECT_EQ(built, (std::vector<std::string>{"both.tex", "picture.tex", "runtime.tex2", "settings.tex", "target.rtex"}));
    std::vector<u8> expected;
    std::string error;
    ASSERT_TRUE(buildTextureSource("format = DXT1\nmips = 2\n", picture, expected, error));
    const std::string both = folder.read("data/nativePC/tex/both.tex");
    EXPECT_EQ(std::vector<u8>(both.begin(), both.end()), expected);

    folder.write("content/nativePC/tex/broken.tex.txt", "format = nothing\n");
    report = buildContent(folder / "content", folder / "data");
    EXPECT_NE(report.error.find("broken.tex.txt: format \"nothing\""), std::string::npos) << report.error;
    folder.write("content/nativePC/tex/broken.tex.txt", "");
    folder.write("content/nativePC/tex/broken.tex.png", "not a picture");
    report = buildContent(folder / "content", folder / "data");
    EXPECT_NE(report.error.find("broken.tex.txt: the picture is not a PNG"), std::string::npos) << report.error;
}

// The system textures the builder makes from the content tree load and hold what they stand for.
TEST_F(TextureSourceTest, BuiltSystemTexturesAreWhatMaterialsExpect)
{
    sResource system(QT_BUILT_DATA_DIR); // the data tree the build made from the content tree
    struct Case {
        SystemTexture which;
        u8 kind;
        u32 texel; // 0xAARRGGBB of the top level's first texel; 0 to skip
    } cases[] = {
        {SystemTexture::NullWhite, tex::KIND_2D, 0xFFFFFFFF},
        {SystemTexture::NullBlack, tex::KIND_2D, 0xFF000000},
        {SystemTexture::NullNormal, tex::KIND_2D, 0xFF8080FF},
        {SystemTexture::DefaultCube, tex::KIND_CUBE, 0},
        {SystemTexture::PcfNoise, tex::KIND_2D, 0},
    };
    for (const Case& c : cases) {
        auto* texture = system.get<rTexture>(systemTexturePath(c.which));
        ASSERT_NE(texture, nullptr) << systemTexturePath(c.which);
        EXPECT_EQ(texture->kind(), c.kind);
        if (c.texel) {
            EXPECT_EQ(argbAt(texture->deviceTexture(), 0, 0, 0), c.texel);
        }
        system.release(texture);
    }
    // The font texture is the font system's to make.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(QT_BUILT_DATA_DIR) / "nativePC/system/texture/font.tex"));
}

} // namespace
