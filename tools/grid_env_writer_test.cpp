// Environment-light grids: the text form into "GEL" files, what the loader reads back, and the
// sources and files each of them refuses.
#include "tools/grid_env_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/memory_stream.h"
#include "model/grid_env_format.h"
#include "model/grid_env_light_data.h"

namespace {

// Loads through an in-memory stream, the same way for good and damaged bytes.
bool loadBytes(rGridEnvLight& grid, const std::vector<u8>& bytes)
{
    RkMemoryStream in(bytes.data(), bytes.size());
    return grid.load(in);
}

// Compares channel by channel within 1e-5, since evaluate works in floating point.
void expectColor(const RkVec3& actual, const RkVec3& expected)
{
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(actual[ch], expected[ch], 1e-5f) << "channel " << ch;
}

TEST(GridEnvWriter, TheTextBecomesAGridTheLoaderReadsBack)
{
    const std::string text = "# a corner of a room\n"
                             "size 2 1 3\n"
                             "origin -1 0 2\n"
                             "spacing 2 1 0.5\n"
                             "fill ambient 0.1 0.2 0.3\n"
                             "sample 1 0 2 sky 1 0.8 0.6 ground 0.2 0.2 0.2 up 0 0 -4\n"
                             "sample 0 0 1 coefficients 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 "
                             "24 25 26 27\n";
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(buildGridEnvLight(text, bytes, error)) << error;
    // Six samples, from 2 * 1 * 3.
    ASSERT_EQ(bytes.size(), gel::kHeaderSize + 6 * gel::kSampleSize);
    rGridEnvLight grid;
    ASSERT_TRUE(loadBytes(grid, bytes)) << grid.lastError();
    const rGridEnvLight::Grid& g = grid.grid();
    EXPECT_EQ(g.size[0], 2u);
    EXPECT_EQ(g.size[2], 3u);
    EXPECT_EQ(g.origin, (RkVec3{-1, 0, 2}));
    EXPECT_EQ(g.spacing, (RkVec3{2, 1, 0.5f}));
    // Sample 0 received only the ambient fill, so every direction gives the same colour.
    expectColor(g.samples[0].evaluate({1, 0, 0}), {0.1f, 0.2f, 0.3f});
    // "sample 1 0 2" is index (2*1+0)*2+1 = 5. Its "up 0 0 -4" is accepted despite its length, so
    // looking along -z gives the sky colour and along +z the ground colour.
    expectColor(g.samples[5].evaluate({0, 0, -1}), {1, 0.8f, 0.6f}); // "up" along -z
    expectColor(g.samples[5].evaluate({0, 0, 1}), {0.2f, 0.2f, 0.2f});
    // "sample 0 0 1" is index 2. The 27 numbers fill nine RGB triples in order, so c[0][1] is the
    // 2nd number and c[8][2] the 27th.
    EXPECT_EQ(g.samples[2].c[0][1], 2.0f);
    EXPECT_EQ(g.samples[2].c[8][2], 27.0f);

    // Between samples 0 and 1 along x, and held at the box's edge beyond it.
    expectColor(grid.sampleAt({0, 0, 2}).evaluate({1, 0, 0}), {0.1f, 0.2f, 0.3f});
    // (-1, 0, 2.5) lies on x sample 0 and z sample (2.5 - 2) / 0.5 = 1, which is index 2. At x =
    // -5 the point is outside the box and is held to the same sample.
    EXPECT_NEAR(grid.sampleAt({-1, 0, 2.5f}).c[0][1], 2.0f, 1e-6f);
    EXPECT_NEAR(grid.sampleAt({-5, 0, 2.5f}).c[0][1], 2.0f, 1e-6f);
    // The box spans x -1..1, y 0..0 and z 2..3, so (-4, 2, 2) lies 3 out along x and 2 along y,
    // giving sqrt(9 + 4). The point (0, 0, 2.7) is inside.
    EXPECT_NEAR(grid.distanceOutside({-4, 2, 2}), std::sqrt(13.0f), 1e-5f);
    EXPECT_EQ(grid.distanceOutside({0, 0, 2.7f}), 0.0f);
}

TEST(GridEnvWriter, SourcesThatCannotBeAGridAreRefusedWithTheirLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Each case must fail with a message that starts with the given text. Messages from a
    // statement carry a "line N: " prefix, while the missing "size" of an empty source has none.
    const Case cases[] = {
        {"", "no \"size\""},
        {"fill ambient 1 1 1\n", "line 1: give the grid's \"size\" before its samples"},
        {"size 2 0 1\n", "line 1: \"size\" takes three whole numbers from 1 to 256"},
        {"size 257 1 1\n", "line 1: \"size\" takes three whole numbers from 1 to 256"},
        {"size 256 256 2\n", "line 1: 131072 samples, more than 65536"},
        {"size 1 1 1\nsize 1 1 1\n", "line 2: the grid already has its size"},
        {"size 1 1 1\nspacing 1 0 1\n", "line 2: the spacing must be above 0 along every axis"},
        {"size 2 1 1\nsample 2 0 0 ambient 1 1 1\n", "line 2: \"sample\" starts with its grid position"},
        {"size 1 1 1\nfill sky 1 1 1\n", "line 2: \"sky r g b\" is followed by \"ground r g b\""},
        {"size 1 1 1\nfill sky 1 1 1 ground 0 0 0 up 0 0 0\n", "line 2: \"up\" needs a direction"},
        {"size 1 1 1\nfill ambient 1 1 1 extra\n", "line 2: \"extra\" is left over"},
        {"size 1 1 1\nfill coefficients 1 2 3\n", "line 2: \"coefficients\" takes 27 numbers"},
        {"size 1 1 1\nfill ambient 1 nan 1\n", "line 2: \"ambient\" takes 3 numbers"},
        {"size 1 1 1\nglow 1\n", "line 2: \"glow\" is not a statement"},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_FALSE(buildGridEnvLight(c.text, bytes, error)) << c.text;
        // rfind(prefix, 0) == 0 is a starts-with test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
}

TEST(GridEnvWriter, DamagedFilesFailTheirLoadWithTheReason)
{
    std::vector<u8> good;
    std::string error;
    ASSERT_TRUE(buildGridEnvLight("size 2 1 1\nfill ambient 1 1 1\n", good, error)) << error;
    // Each damaged file is a copy of the good one with a few bytes overwritten at one offset.
    auto patched = [&](size_t at, const void* value, size_t size) {
        std::vector<u8> b = good;
        std::memcpy(&b[at], value, size);
        return b;
    };
    // Each value's width matches the field it replaces: 16 bits for the version and axis counts,
    // 32 for floats.
    const u16 v2 = 2, zero16 = 0, big = 300, many = 256;
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), negative = -1.0f;
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        const char* error;
    };
    // Offsets 10 and 12 hold the y and z counts. 256 is valid for each axis alone; only the
    // product fails.
    std::vector<u8> wide = patched(10, &many, 2);
    std::memcpy(&wide[12], &many, 2); // 2 x 256 x 256
    const Case cases[] = {
        {"empty", {}, "not an environment light grid"},
        {"magic", patched(0, "GEX", 4), "not an environment light grid"},
        {"version", patched(4, &v2, 2), "version 2 cannot be read (only 1)"},
        {"no samples along x", patched(8, &zero16, 2), "a grid of 0 samples along an axis"},
        {"too many along y", patched(10, &big, 2), "a grid of 300 samples along an axis"},
        {"too many in all", wide, "131072 samples, more than 65536"},
        {"truncated", std::vector<u8>(good.begin(), good.end() - 4), "the 2 samples run past the end of the file"},
        {"spacing", patched(32, &negative, 4), "the spacing is not positive"},
        {"origin", patched(20, &nan, 4), "the origin or the spacing is not a finite number"},
        {"sample value", patched(gel::kHeaderSize + gel::kSampleSize + 8, &nan, 4), "sample 1: a value is not a finite number"},
    };
    for (const Case& c : cases) {
        rGridEnvLight grid;
        EXPECT_FALSE(loadBytes(grid, c.bytes)) << c.what;
        EXPECT_EQ(grid.lastError().rfind(c.error, 0), 0u) << c.what << ": " << grid.lastError();
        // A failed load must leave the grid empty rather than half-filled.
        EXPECT_TRUE(grid.empty()) << c.what;
    }
    // The unpatched bytes still load, so each failure above comes from its own patch.
    rGridEnvLight grid;
    EXPECT_TRUE(loadBytes(grid, good)) << grid.lastError();
}

} // namespace
