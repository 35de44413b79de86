/*
 * Checks that toolkit key usages map to the engine's position-based keyboard codes, and that a
 * window on the offscreen video driver can be made, measured, switched between full screen and
 * windowed, polled and destroyed. The fixture picks the driver once for the suite, starts video in
 * each test's constructor and stops it in the destructor, so every window test runs on a fresh
 * video system.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keyboard_codes.h"
#include "platform/message_box.h"
#include "platform/video.h"

namespace {

// The cases cover letters, a digit, each key the event header names, an 0xE0-prefixed key (right
// arrow, at 0x80 and above), a key at the far end of the usage range, and usages 0, -1 and 100000,
// which must all give 0.
TEST(KeyboardCodes, UsagesMapToKeyboardCodesByPosition)
{
    // USB HID usage numbers, as the toolkit reports keys.
    struct Case {
        int usage;
        uint8_t code;
    } cases[] = {
        {4, 0x1E},   // A
        {29, 0x2C},  // Z
        {30, 0x02},  // 1
        {40, platform::kKeyReturn},
        {41, platform::kKeyEscape},
        {61, platform::kKeyF4},
        {67, platform::kKeyF10},
        {88, platform::kKeyNumpadEnter},
        {79, 0xCD},  // right arrow
        {224, platform::kKeyLeftControl},
        {225, platform::kKeyLeftShift},
        {226, platform::kKeyLeftAlt},
        {228, platform::kKeyRightControl},
        {229, platform::kKeyRightShift},
        {230, platform::kKeyRightAlt},
        {137, 0x7D}, // yen
        {0, 0},
        {-1, 0},
        {100000, 0},
    };
    // Streaming the usage names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(platform::keyboardCodeOfUsage(c.usage), c.code) << c.usage;
}

// The window tests run on the offscreen driver: CI has no display.
struct OffscreenWindow : ::testing::Test {
    // Runs before any fixture is constructed, so startVideo already sees the driver; the overwrite
    // flag 1 keeps an outer setting from choosing a real display.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    OffscreenWindow()
    {
        std::string error;
        started = platform::startVideo(error);
        // A failed start is recorded here rather than aborting, and each test stops at
        // ASSERT_TRUE(started) before it touches video.
        EXPECT_TRUE(started) << error;
    }
    ~OffscreenWindow() override { platform::stopVideo(); }
    bool started = false;
};

TEST_F(OffscreenWindow, IsMadeForAnOpenGLContextAndReportsItsSize)
{
    ASSERT_TRUE(started);
    // With no display, message boxes are not allowed, so showErrorBox below must return false
    // without showing anything.
    EXPECT_FALSE(platform::videoHasDisplay());
    EXPECT_FALSE(platform::messageBoxesAllowed());
    platform::DisplayMode desktop;
    EXPECT_TRUE(platform::desktopMode(desktop));
    EXPECT_GT(desktop.width, 0);

    platform::Window window;
    std::string error;
    ASSERT_TRUE(window.create("Quivertide test", {20, 30, 640, 360}, error)) << error;
    EXPECT_NE(window.nativeHandle(), nullptr);
    int width, height;
    window.drawableSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    platform::WindowPlacement at = window.placement();
    EXPECT_EQ(at.width, 640);
    EXPECT_EQ(at.height, 360);

    // Going back to windowed takes the size passed in, 800 x 450, not the 640 x 360 the window was
    // created with.
    EXPECT_TRUE(window.setFullScreen(true, 640, 360));
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(window.setFullScreen(false, 800, 450));
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.placement().width, 800);

    std::vector<platform::WindowEvent> events;
    // Only shows that polling runs on this driver; the events it gathers are not checked.
    window.pollEvents(events);
    EXPECT_FALSE(platform::showErrorBox("Fatal error.", "never shown without a display", &window));

    // The destructor calls destroy() again at the end of the test, so a second destroy on a window
    // already gone is exercised too.
    window.destroy();
    EXPECT_FALSE(window.exists());
    EXPECT_EQ(window.nativeHandle(), nullptr);
}

} // namespace
