/*
 * Tests the cursor mapping against worked areas and drives sMouse through a real RkInputState and
 * a FakeCursor that records platform calls. The fixture builds the state, then the cursor, then
 * the mouse, activates the state, gives it a 1280 x 720 client area and advances the clock by 33
 * ms each frame. The checks cover scaling, button edges and repeats, dropped movement, and cursor
 * control that changes only when needed.
 */
#include "input/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/cursor_mapping.h"
#include "input/input_state.h"

namespace {

using platform::WindowEvent;
using platform::WindowEventType;

TEST(CursorMapping, ClientPixelsBecomeRenderPixels)
{
    // Letterboxed: (640 - 0) x 1280 / 1280 = 640 and (420 - 60) x 720 / 720 = 360. Half size: 320
    // x 1280 / 640 = 640. Above the picture: (30 - 60) x 720 / 720 = -30. Truncation: -2 x 1 / 3
    // and 2 x 1 / 3 both cut to 0.
    struct Case {
        RkPresentArea area;
        s32 clientX, clientY, x, y;
    } cases[] = {
        {{0, 60, 1280, 780, 1280, 720}, 640, 420, 640, 360}, // letterboxed in a 1280 x 840 client area
        {{0, 0, 640, 360, 1280, 720}, 320, 180, 640, 360},   // picture shown at half size
        {{0, 0, 1280, 720, 1280, 720}, 1279, 0, 1279, 0},
        {{0, 60, 1280, 780, 1280, 720}, 0, 30, 0, -30},      // above the picture: negative
        {{0, 0, 3, 3, 1, 1}, -2, 2, 0, 0},                   // truncated towards zero
        {{10, 10, 10, 20, 100, 100}, 7, 9, 7, 9},            // no width: client coordinates
        {{10, 10, 20, 10, 100, 100}, 7, 9, 7, 9},            // no height: client coordinates
    };
    for (const Case& c : cases) {
        s32 x, y;
        rkCursorToRender(c.clientX, c.clientY, c.area, x, y);
        EXPECT_EQ(x, c.x) << c.clientX << "," << c.clientY;
        EXPECT_EQ(y, c.y) << c.clientX << "," << c.clientY;
    }
}

struct FakeCursor : RkCursorControl {
    std::vector<std::string> calls;
    void showCursor(bool show) override { calls.push_back(show ? "show" : "hide"); }
    void confineCursor(bool confine) override { calls.push_back(confine ? "confine" : "free"); }
};

// Members are destroyed in reverse order, so the mouse goes first and its destructor still finds
// the state and the fake cursor.
struct Mouse : ::testing::Test {
    RkInputState state;
    FakeCursor cursor;
    sMouse mouse;
    u64 now = 0;
    Mouse()
    {
        state.setActive(true);
        state.setCursorControl(&cursor);
        state.setClientArea(1280, 720);
    }
    void send(WindowEventType type, s32 a = 0, s32 b = 0, s32 c = 0, s32 d = 0, u8 code = 0)
    {
        WindowEvent e;
        e.type = type;
        e.a = a;
        e.b = b;
        e.c = c;
        e.d = d;
        e.code = code;
        state.apply(e);
    }
    void frame() { mouse.update(now += 33); }
};

TEST_F(Mouse, MovementIsScaledByTheBaseSpeedAndCutTowardsZero)
{
    // At speed 0.1, 9 x 0.1 = 0.9 truncates to 0.
    struct Case {
        f32 speed;
        s32 dx, dy, wheel;
        s32 x, y, w;
    } cases[] = {
        {2.0f, 3, -5, 120, 6, -10, 240},
        {0.5f, 3, -5, -120, 1, -2, -60},
        {0.1f, 9, -9, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        mouse.MouseBaseSpeed = c.speed;
        send(WindowEventType::Motion, 100, 100, c.dx, c.dy);
        send(WindowEventType::Wheel, c.wheel);
        frame();
        EXPECT_EQ(mouse.mMoveX, c.x) << c.speed;
        EXPECT_EQ(mouse.mMoveY, c.y) << c.speed;
        EXPECT_EQ(mouse.mWheel, c.w) << c.speed;
        frame();
        EXPECT_EQ(mouse.mMoveX, 0); // movement belongs to one frame
    }
}

TEST_F(Mouse, CursorFollowsThePresentArea)
{
    state.setPresentArea({0, 60, 1280, 780, 1280, 720});
    send(WindowEventType::Motion, 640, 420);
    frame();
    EXPECT_EQ(mouse.mCursorX, 640);
    EXPECT_EQ(mouse.mCursorY, 360);
}

TEST_F(Mouse, ButtonsHaveEdgesAndRepeats)
{
    // Button code 1 sets bit 1, which reads as 2.
    send(WindowEventType::ButtonDown, 0, 0, 0, 0, 1); // right button
    frame();
    EXPECT_EQ(mouse.mButtons.trigger[0], 2u);
    EXPECT_EQ(mouse.mButtons.repeat[0], 2u);
    for (int i = 0; i < 15; ++i) // 495 ms
        frame();
    EXPECT_EQ(mouse.mButtons.repeat[0], 0u);
    frame(); // 528 ms: the first frame 500 ms after the press
    EXPECT_EQ(mouse.mButtons.repeat[0], 2u);
    EXPECT_EQ(mouse.mButtons.trigger[0], 0u);
    send(WindowEventType::ButtonUp, 0, 0, 0, 0, 1);
    frame();
    EXPECT_EQ(mouse.mButtons.release[0], 2u);
    EXPECT_EQ(mouse.mButtons.held[0], 0u);
}

TEST_F(Mouse, NothingIsReadWhileInactiveAndMovementThenIsDropped)
{
    // Going inactive releases the button, and the motion sent meanwhile is drained unused, so even
    // after reactivation no movement appears.
    send(WindowEventType::ButtonDown, 0, 0, 0, 0, 0);
    frame();
    state.setActive(false);
    send(WindowEventType::Motion, 10, 10, 50, 50);
    frame();
    EXPECT_EQ(mouse.mButtons.release[0], 1u);
    EXPECT_EQ(mouse.mMoveX, 0);
    state.setActive(true);
    frame();
    EXPECT_EQ(mouse.mMoveX, 0);
}

TEST_F(Mouse, TellsThePlatformOnlyWhatChanged)
{
    // The defaults already match the platform's assumed state, so nothing is called.
    frame();
    EXPECT_TRUE(cursor.calls.empty());
    mouse.mShowCursor = false;
    mouse.mClipCursor = true;
    frame();
    // The second frame makes no calls because the recorded state already matches the flags.
    frame();
    EXPECT_EQ(cursor.calls, (std::vector<std::string>{"hide", "confine"}));
    state.setActive(false); // confinement only while in front
    frame();
    mouse.mActive = true;
    state.setActive(true);
    frame();
    EXPECT_EQ(cursor.calls, (std::vector<std::string>{"hide", "confine", "free", "confine"}));
}

// Only the inner mouse is updated, so every recorded call is its own: two on update and two
// undoing them in its destructor.
TEST_F(Mouse, GivesTheCursorBackWhenItGoes)
{
    {
        sMouse other;
        other.mShowCursor = false;
        other.mClipCursor = true;
        other.update(10);
    }
    EXPECT_EQ(cursor.calls, (std::vector<std::string>{"hide", "confine", "show", "free"}));
}

} // namespace
