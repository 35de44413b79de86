// The shared golden comparison: PNG round trip, counting differing pixels, refusing bad files.
#include "render/golden_image_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The output folder is created on demand, so the tests run in a fresh build tree.
std::string outPath(const char* name)
{
    std::filesystem::create_directories(QT_GOLDEN_OUT);
    return std::string(QT_GOLDEN_OUT) + "/" + name;
}

TEST(GoldenImage, PngKeepsEveryChannelOfEveryPixel)
{
    // A 3×2 image with varied alpha, including fully transparent pixels, shows that colour is not
    // lost where alpha is 0.
    const GoldenImage image{3, 2, {1, 2, 3, 255, 10, 20, 30, 40, 0, 0, 0, 0, 255, 255, 255, 255, 7, 8, 9, 10, 99, 98, 97, 96}};
    const std::string path = outPath("roundtrip.png");
    ASSERT_TRUE(goldenWritePng(path, image));
    GoldenImage back;
    ASSERT_TRUE(goldenReadPng(path, &back));
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_EQ(back.rgba, image.rgba);
}

TEST(GoldenImage, CountsPixelsBeyondTheLevelsAndMarksThem)
{
    const GoldenImage expected{4, 1, std::vector<u8>(16, 100)};
    GoldenImage actual = expected, diff;
    // With a tolerance of 3, a difference must be strictly greater to count, so pixel 0 passes and
    // pixels 1 and 3 make up the 2 counted.
    actual.rgba[1] = 103;  // pixel 0: 3 levels, within
    actual.rgba[6] = 90;   // pixel 1: 10 levels
    actual.rgba[15] = 164; // pixel 3: 64 levels, in alpha
    const GoldenDifference d = goldenCompare(expected, actual, 3, &diff);
    EXPECT_TRUE(d.sameSize);
    EXPECT_EQ(d.differing, 2u);
    EXPECT_EQ(d.worst, 64);
    EXPECT_EQ(diff.rgba[4 * 1 + 0], 255); // red where beyond
    EXPECT_EQ(diff.rgba[4 * 1 + 1], 0);
    // Within the tolerance the grey is the difference times 16: 3 becomes 48.
    EXPECT_EQ(diff.rgba[4 * 0 + 1], 48); // grey, scaled up, where within
    // A 4×1 and a 2×2 image have the same byte count, yet their shapes differ, so sameSize is
    // false.
    EXPECT_FALSE(goldenCompare(expected, GoldenImage{2, 2, std::vector<u8>(16, 100)}, 3, &diff).sameSize);
}

TEST(GoldenImage, RefusesFilesThatAreNoPicture)
{
    const std::string path = outPath("bad.png");
    // Each body is refused: an empty file, a header of another format, and a PNG signature with a
    // truncated body.
    for (const char* body : {"", "P7\nWIDTH 2\n", "\x89PNG\r\n\x1a\n truncated"}) {
        std::ofstream(path, std::ios::binary) << body;
        GoldenImage image;
        EXPECT_FALSE(goldenReadPng(path, &image)) << body;
    }
    // An image with no pixels is refused before anything is written.
    EXPECT_FALSE(goldenWritePng(outPath("empty.png"), GoldenImage{}));
}

} // namespace
