/*
 * Table-driven tests of ReferenceScreen. Each case builds a screen for one output size and checks
 * placeEntry, band, place or imageSize against expected values. The float results are compared
 * within a small tolerance. Each case's name or output size is streamed into its failure message,
 * so a failing row can be found in the table.
 */
#include "ui/reference_screen.h"

#include <gtest/gtest.h>

#include "ui/sprite_map.h"

namespace {

TEST(ReferenceScreen, EntriesStretchWithTheOutputAndKeepTheirShapeInsideTheBand)
{
    // A short alias that keeps the case rows on one line each.
    constexpr u32 keep = SPR_ATTR_KEEP_ASPECT;
    struct Case {
        const char* name;
        u32 width, height, attr;
        f32 x, y, w, h;
        // The expected placement. For 21:9 pillarboxing, 2560 x 1080 has a band at x 320, 1920
        // wide. The x of 100 stretches to 200, then becomes 320 + 200 * 1920 / 2560 = 470. The
        // size 256 stretches to 512, then becomes 384.
        f32 ex, ey, ew, eh;
    } cases[] = {
        {"the reference size", 1280, 720, 0, 100, 50, 256, 256, 100, 50, 256, 256},
        {"half size", 640, 360, 0, 100, 50, 256, 256, 50, 25, 128, 128},
        {"larger 16:9", 1920, 1080, keep, 100, 50, 256, 256, 150, 75, 384, 384},
        {"4:3 stretches", 1280, 960, 0, 100, 50, 256, 256, 100, 66.6667f, 256, 341.333f},
        {"4:3 letterboxes into the band 120 down", 1280, 960, keep, 100, 50, 256, 256, 100, 170, 256, 256},
        {"4:3 keeps a fixed position", 1280, 960, keep | SPR_ATTR_FIXED_POSITION, 100, 50, 256, 256, 100, 50, 256, 256},
        {"4:3 leaves a turning entry where it stretches", 1280, 960, keep | SPR_ATTR_ROTATING, 100, 50, 256, 256, 100,
         66.6667f, 256, 256},
        {"21:9 pillarboxes, never above the top", 2560, 1080, keep, 100, 50, 256, 256, 470, 75, 384, 384},
        {"21:9 small", 640, 270, keep, 100, 50, 256, 256, 117.5f, 18.75f, 96, 96},
        {"21:9 stretches without the flag", 2560, 1080, 0, 100, 50, 256, 256, 200, 75, 512, 384},
        {"a fixed position scales only the size", 640, 360, SPR_ATTR_FIXED_POSITION, 100, 50, 256, 256, 100, 50, 128,
         128},
        {"sixteenths of a pixel", 640, 360, SPR_ATTR_SUBPIXEL, 1600, 800, 512, 256, 50, 25, 256, 128},
    };
    for (const Case& c : cases) {
        // Each case builds its own screen, so no case depends on another.
        const ReferenceScreen::Placement p = ReferenceScreen(c.width, c.height).placeEntry(c.x, c.y, c.w, c.h, c.attr);
        // A tolerance of 0.01 absorbs float rounding in results such as 66.6667 (50 * 960 / 720).
        EXPECT_NEAR(p.x, c.ex, 0.01f) << c.name;
        EXPECT_NEAR(p.y, c.ey, 0.01f) << c.name;
        EXPECT_NEAR(p.width, c.ew, 0.01f) << c.name;
        EXPECT_NEAR(p.height, c.eh, 0.01f) << c.name;
    }
}

// The last two rows check the integer rounding. For 1366 x 768, 1366 / 16 = 85 gives 765 rows and
// one bar row on top. For 1280 x 719, 719 * 16 / 9 = 1278 leaves one column on each side.
TEST(ReferenceScreen, TheSixteenByNineBand)
{
    struct Case {
        u32 width, height;
        ReferenceScreen::Rect band;
    } cases[] = {
        {1280, 720, {0, 0, 1280, 720}},  {1280, 960, {0, 120, 1280, 720}}, {512, 384, {0, 48, 512, 288}},
        {2560, 1080, {320, 0, 1920, 1080}}, {640, 270, {80, 0, 480, 270}},  {1366, 768, {0, 1, 1366, 765}},
        {1280, 719, {1, 0, 1278, 719}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReferenceScreen(c.width, c.height).band(), c.band) << c.width << "x" << c.height;
}

// For 1024 x 768 with ANCHOR_RIGHT, the layout is 1280 wide because the output is scaled. So x is
// 1280 - 30 - 100 = 1150, times 0.8 = 920, and y is 30 * 768 / 720 = 32.
TEST(ReferenceScreen, AnchorsMeasureFromTheLayoutsCornersAndScaleOnSmallerOutputs)
{
    using R = ReferenceScreen;
    struct Case {
        u32 width, height;
        f32 x, y, w, h;
        u32 anchor;
        f32 ex, ey;
    } cases[] = {
        {1280, 720, 30, 30, 100, 40, R::ANCHOR_BOTTOM_RIGHT, 1150, 650},
        {1920, 1080, 30, 30, 100, 40, R::ANCHOR_BOTTOM_RIGHT, 1790, 1010}, // larger: its own size, unscaled
        {1920, 1080, 30, 30, 100, 40, R::ANCHOR_TOP_LEFT, 30, 30},
        {1024, 768, 100, 90, 0, 0, R::ANCHOR_TOP_LEFT, 80, 96},          // x 0.8, y 768 / 720
        {1024, 768, 30, 30, 100, 40, R::ANCHOR_RIGHT, 920, 32},
        {1024, 768, 30, 30, 100, 40, R::ANCHOR_BOTTOM, 24, 693.333f},
        {1280, 600, 30, 30, 100, 40, R::ANCHOR_BOTTOM_RIGHT, 1150, 541.667f}, // lower only: scaled too
    };
    for (const Case& c : cases) {
        const R screen(c.width, c.height);
        const R::Point p = screen.place(c.x, c.y, c.w, c.h, c.anchor);
        EXPECT_NEAR(p.x, c.ex, 0.01f) << c.width << "x" << c.height << " anchor " << c.anchor;
        EXPECT_NEAR(p.y, c.ey, 0.01f) << c.width << "x" << c.height << " anchor " << c.anchor;
    }
    // scaled holds when either side is below the reference, so 1280 x 600 scales even though its
    // width matches.
    EXPECT_TRUE(R(1024, 768).scaled());
    EXPECT_TRUE(R(1280, 600).scaled());
    EXPECT_FALSE(R(1280, 720).scaled());
    EXPECT_EQ(R(1920, 1080).layoutWidth(), 1920);
    EXPECT_EQ(R(1024, 768).layoutHeight(), 720);
}

// For 1280 x 600 the scale is min(1, 600 / 720) = 0.8333, so a 60-pixel image is drawn at 50.
TEST(ReferenceScreen, ImagesNeverGrowAndKeepToTwoHundredAndFiftySixPixels)
{
    struct Case {
        u32 width, height;
        f32 w, h;
        // scale is the expected imageScale; ew and eh are the expected drawn size.
        f32 scale, ew, eh;
    } cases[] = {
        {1280, 720, 512, 128, 1, 256, 64},
        {1920, 1080, 100, 50, 1, 100, 50},
        {1024, 768, 100, 50, 0.8f, 80, 40},
        {1024, 768, 512, 128, 0.8f, 204.8f, 51.2f},
        {640, 360, 64, 64, 0.5f, 32, 32},
        {1280, 600, 60, 60, 0.83333f, 50, 50},
    };
    for (const Case& c : cases) {
        const ReferenceScreen screen(c.width, c.height);
        EXPECT_NEAR(screen.imageScale(), c.scale, 0.0001f) << c.width << "x" << c.height;
        const ReferenceScreen::Point size = screen.imageSize(c.w, c.h);
        EXPECT_NEAR(size.x, c.ew, 0.01f) << c.width << "x" << c.height;
        EXPECT_NEAR(size.y, c.eh, 0.01f) << c.width << "x" << c.height;
    }
}

} // namespace
