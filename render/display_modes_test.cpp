// The display-mode list, the full-screen render size and the present rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/display_modes.h"

namespace {

std::vector<std::string> labels(const RenderModeList& list)
{
    std::vector<std::string> out;
    for (u32 i = 0; i < list.entryCount; ++i)
        out.push_back(list.entries[i].label);
    return out;
}

RdDisplayMode mode(u32 w, u32 h, u32 rate = 60) { return {w, h, rate, RdFormat::X8R8G8B8}; }

TEST(DisplayModes, OneModeOffersEveryAspectItIsTallEnoughFor)
{
    RenderModeList list = renderBuildModeList({mode(1280, 1024)}, 60);
    EXPECT_EQ(labels(list), (std::vector<std::string>{"1280x720", "1280x800", "1280x960", "1280x1024"}));
    for (u32 i = 0; i < list.entryCount; ++i) {
        EXPECT_EQ(list.entries[i].modeWidth, 1280u);
        EXPECT_EQ(list.entries[i].modeHeight, 1024u);
    }
    EXPECT_EQ(list.displayWidth, 1280u);
    EXPECT_EQ(list.displayHeight, 1024u);
}

TEST(DisplayModes, ModesThatAreTooSmallOrOddAreLeftOut)
{
    RenderModeList list = renderBuildModeList({mode(800, 600), mode(640, 400), mode(1366, 768), mode(1360, 768)}, 60);
    // 640 x 400 is too low, 1366 is no multiple of 8; 1360 x 768 is tall enough for 16:9 (766).
    EXPECT_EQ(labels(list), (std::vector<std::string>{"800x450", "800x500", "800x600", "1360x766", "1360x768"}));
    EXPECT_EQ(list.displayWidth, 1360u); // the largest of the modes kept
}

TEST(DisplayModes, AnEntryKeepsTheLowestModeThatHoldsIt)
{
    RenderModeList list = renderBuildModeList({mode(1280, 1024), mode(1280, 720)}, 60);
    s32 wide = renderFindMode(list, "1280x720");
    ASSERT_GE(wide, 0);
    EXPECT_EQ(list.entries[wide].modeHeight, 720u);
    EXPECT_EQ(list.entries[renderFindMode(list, "1280x800")].modeHeight, 1024u);
}

TEST(DisplayModes, ARateWithoutModesGivesWayToTheRateWithTheMost)
{
    RenderModeList list = renderBuildModeList(
        {mode(1024, 768, 75), mode(1280, 1024, 60), mode(1024, 768, 60), mode(800, 600, 60), mode(800, 600, 85)}, 144);
    EXPECT_EQ(list.rate, 60u);
    ASSERT_EQ(list.rateCount, 3u);
    EXPECT_STREQ(list.rates[0].label, "60Hz");
    EXPECT_EQ(list.rates[0].modes, 3u);
    EXPECT_EQ(list.rates[2].rate, 85u);
    for (u32 i = 0; i < list.entryCount; ++i)
        EXPECT_EQ(list.entries[i].refreshRate, 60u);
    RenderModeList at75 = renderBuildModeList({mode(1024, 768, 75), mode(1280, 1024, 60)}, 75);
    EXPECT_EQ(labels(at75), (std::vector<std::string>{"1024x576", "1024x640", "1024x768"}));
}

TEST(DisplayModes, NearestEntry)
{
    RenderModeList list = renderBuildModeList({mode(1280, 1024), mode(1920, 1080)}, 60);
    EXPECT_STREQ(list.entries[renderNearestMode(list, 1920, 1080)].label, "1920x1080");
    EXPECT_STREQ(list.entries[renderNearestMode(list, 1300, 790)].label, "1280x800");
    // 1280 x 760 is 40 from both 720 and 800: the first wins.
    EXPECT_STREQ(list.entries[renderNearestMode(list, 1280, 760)].label, "1280x720");
    EXPECT_EQ(renderNearestMode(renderBuildModeList({}, 60), 1280, 720), -1);
}

TEST(DisplayModes, FullScreenSizeFromTheStoredResolution)
{
    struct Case {
        const char* stored;
        u32 desktopWidth, desktopHeight;
        u32 width, height;
    } cases[] = {
        {"1920x1080", 1920, 1200, 1920, 1080},
        {"1920x1080", 1280, 1024, 1280, 720},  // narrower desktop: width to it, a 16:9 height
        {"1920x1080", 1366, 768, 1368, 768},   // rounded to 8 both ways
        {"1280x1024", 1920, 1000, 1280, 1000}, // too tall only: the desktop's height
        {"800", 1920, 1080, 800, 720},         // only the width given
        {"Unknown", 1920, 1080, 1280, 720},    // the default fits the desktop
        {"Unknown", 1280, 720, 1280, 720},     // it does not fit inside: the desktop
        {nullptr, 1024, 768, 1024, 768},
        {"0x0", 1920, 1080, 1280, 720},        // nonsense keeps the default
        {"99999x99999", 1920, 1080, 1280, 720},
    };
    for (const Case& c : cases) {
        u32 w = 0, h = 0;
        renderFullScreenSize(c.stored, c.desktopWidth, c.desktopHeight, &w, &h);
        EXPECT_EQ(w, c.width) << (c.stored ? c.stored : "(none)") << " on " << c.desktopWidth;
        EXPECT_EQ(h, c.height) << (c.stored ? c.stored : "(none)") << " on " << c.desktopWidth;
    }
}

TEST(DisplayModes, PresentRectangle)
{
    auto rect = [](RdRect r) { return std::vector<s32>{r.left, r.top, r.right, r.bottom}; };
    // Windowed: the render size at the origin.
    EXPECT_EQ(rect(renderPresentRect(false, true, 1920, 1080, 1280, 1024, 1280, 720)),
              (std::vector<s32>{0, 0, 1280, 720}));
    // Full screen, square pixels: a 16:9 image letterboxed in a 5:4 mode.
    EXPECT_EQ(rect(renderPresentRect(true, true, 1280, 1024, 1280, 1024, 1280, 720)),
              (std::vector<s32>{0, 152, 1280, 872}));
    // A 5:4 mode stretched over a 16:9 panel: the image fills it.
    EXPECT_EQ(rect(renderPresentRect(true, true, 1920, 1080, 1280, 1024, 1280, 720)),
              (std::vector<s32>{0, 0, 1280, 1024}));
    // A 16:9 mode on a 4:3 panel: its pixels are tall, so the image is lowered.
    EXPECT_EQ(rect(renderPresentRect(true, true, 1600, 1200, 1280, 720, 1280, 720)),
              (std::vector<s32>{0, 90, 1280, 630}));
    // Wide pixels and an image that would grow taller than the mode: it narrows instead.
    EXPECT_EQ(rect(renderPresentRect(true, true, 1920, 1080, 1280, 1024, 1280, 800)),
              (std::vector<s32>{190, 112, 1090, 912}));
    // No adjustment: the whole back buffer.
    EXPECT_EQ(rect(renderPresentRect(true, false, 1920, 1080, 1280, 1024, 1280, 720)),
              (std::vector<s32>{0, 0, 1280, 1024}));
}

} // namespace
