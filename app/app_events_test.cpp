/*
 * Tests the shell's event handling without a window. Each fixture builds an sApp on its own
 * registry and feeds hand-made WindowEvent lists either straight to handleEvent() or through
 * step(), which also runs frames once createMain() has built the main object. Further tests check
 * the idle countdown on its own, and that a fatal error exits the process with code 1 and its
 * message on standard error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/game_system.h"
#include "app/skeleton_main.h"
#include "foundation/fatal.h"
#include "foundation/registry.h"
#include "foundation/temp_folder_testing.h"
#include "render/render_system.h"

namespace {

using platform::WindowEvent;
using platform::WindowEventType;

// Builds an event of the given type with its two integer arguments, which Resized reads as width
// and height.
WindowEvent event(WindowEventType type, s32 a = 0, s32 b = 0)
{
    WindowEvent e;
    e.type = type;
    e.a = a;
    e.b = b;
    return e;
}

WindowEvent key(WindowEventType type, u8 code, bool alt = false, bool repeat = false)
{
    WindowEvent e = event(type);
    e.code = code;
    e.alt = alt;
    e.repeat = repeat;
    return e;
}

// The shell without a window: events come from lists written here.
struct Shell : ::testing::Test {
    TestTempFolder folder;
    RkRegistry settings;
    sApp app{&settings};
    void send(std::vector<WindowEvent> events)
    {
        for (const WindowEvent& e : events)
            app.handleEvent(e);
    }
};

TEST_F(Shell, ActivationDecidesWhetherInputCounts)
{
    EXPECT_FALSE(app.isActive());
    send({event(WindowEventType::FocusGained), key(WindowEventType::KeyDown, 0x1E)});
    EXPECT_TRUE(app.isActive());
    EXPECT_TRUE(app.input().active());
    // The key counts because the focus arrived earlier in the same list.
    EXPECT_TRUE(app.input().keyHeld(0x1E));
    send({event(WindowEventType::FocusLost)});
    EXPECT_FALSE(app.isActive());
    EXPECT_FALSE(app.input().keyHeld(0x1E)); // its release goes elsewhere
}

TEST_F(Shell, AltEnterSwitchesBetweenWindowAndFullScreen)
{
    struct Case {
        WindowEvent key;
        bool fullScreen;
    } cases[] = {
        {key(WindowEventType::KeyDown, platform::kKeyReturn), false},
        {key(WindowEventType::KeyDown, platform::kKeyReturn, true), true},
        {key(WindowEventType::KeyDown, platform::kKeyReturn, true, true), true}, // held: no flicker
        {key(WindowEventType::KeyUp, platform::kKeyReturn, true), true},
        {key(WindowEventType::KeyDown, platform::kKeyNumpadEnter, true), false},
        {key(WindowEventType::KeyDown, platform::kKeyEscape, true), false},
    };
    // Without Alt, Return does nothing. The repeat of a held Alt+Return and the key's release
    // leave the state alone, Keypad Enter toggles back, and Escape with Alt does nothing.
    for (const Case& c : cases) {
        app.handleEvent(c.key);
        EXPECT_EQ(app.isFullScreen(), c.fullScreen) << int(c.key.code) << " alt " << c.key.alt;
    }
}

TEST_F(Shell, OnlyWindowedSizesAreKept)
{
    send({event(WindowEventType::Resized, 1024, 576)});
    EXPECT_EQ(app.mWindowSize, (RkClientSize{1024, 576}));
    EXPECT_EQ(app.mWindowRect.right - app.mWindowRect.left, 1024);
    EXPECT_EQ(app.input().presentArea().renderWidth, 1024);

    // A minimised window reports 0x0, which must not become the windowed size.
    send({event(WindowEventType::Minimised), event(WindowEventType::Resized, 0, 0)});
    EXPECT_TRUE(app.isMinimised());
    send({event(WindowEventType::Restored), event(WindowEventType::Maximised), event(WindowEventType::Resized, 1920, 1080)});
    EXPECT_FALSE(app.isMinimised());
    // With no window, setFullScreen() only sets the flag, so the later 1920x1080 size is not
    // stored.
    app.setFullScreen(true);
    send({event(WindowEventType::Restored), event(WindowEventType::Resized, 1920, 1080)});
    EXPECT_EQ(app.mWindowSize, (RkClientSize{1024, 576}));
    EXPECT_EQ(app.input().presentArea().renderWidth, 1920); // the picture fills what there is

    // In full screen, going to the background minimises the window.
    send({event(WindowEventType::FocusGained), event(WindowEventType::FocusLost)});
    EXPECT_TRUE(app.isMinimised());
}

TEST_F(Shell, ClosingEndsTheLoopAndTellsTheMainObject)
{
    ASSERT_TRUE(app.createMain());
    // Focus is taken first, so the focus loss queued after the close can be shown to be ignored.
    EXPECT_TRUE(app.step({event(WindowEventType::FocusGained)}));
    EXPECT_FALSE(app.step({event(WindowEventType::CloseRequested), event(WindowEventType::FocusLost)}));
    EXPECT_TRUE(app.quitRequested());
    EXPECT_TRUE(app.mainObject()->isExiting());
    EXPECT_TRUE(app.isActive()); // nothing after the close was handled
}

TEST_F(Shell, TheSessionsLockReachesTheGameSystem)
{
    ASSERT_TRUE(app.createMain());
    ASSERT_NE(sGame::sInstance, nullptr);
    for (const auto& [type, locked] : {std::pair{WindowEventType::SessionLocked, true},
                                       std::pair{WindowEventType::SessionLocked, true},
                                       std::pair{WindowEventType::SessionUnlocked, false}}) {
        // Locking twice keeps the state locked, and the state follows each event within the same
        // step.
        EXPECT_TRUE(app.step({event(type)}));
        EXPECT_EQ(sGame::sInstance->isLocked(), locked);
    }
}

TEST_F(Shell, InTheBackgroundThreeMoreFramesRunUnlessAskedToKeepRunning)
{
    ASSERT_TRUE(app.createMain());
    // Frames start once the shader warm-up has finished.
    for (int i = 0; i < 10000 && sRender::sInstance && !sRender::sInstance->startupStep(); ++i) {
    }
    struct Step {
        std::vector<WindowEvent> events;
        bool backgroundMove;
        u64 frames; // run so far
        bool harness = false; // a harness plug-in drives the program
    } script[] = {
        {{event(WindowEventType::FocusGained)}, false, 1},
        {{}, false, 2},
        {{event(WindowEventType::FocusLost)}, false, 3},
        {{}, false, 4},
        {{}, false, 5},
        {{}, false, 5},
        {{}, false, 5},
        {{}, true, 6}, // a benchmark scene keeps running in the background
        {{}, true, 7},
        {{}, false, 7},
        {{}, false, 8, true}, // and so does a program a harness drives
        {{}, false, 8},
        {{event(WindowEventType::FocusGained)}, false, 9},
        {{}, false, 10},
    };
    // After the focus loss three more frames run (3, 4, 5), then none. Background moving adds
    // frames without restarting the countdown, so turning it off again stops them at once, as does
    // clearing the harness flag. Focus restarts frames.
    for (const Step& s : script) {
        app.mBackgroundMove = s.backgroundMove;
        // The harness flag lives on the main object's benchmark system.
        app.mainObject()->mpBenchmark->mSASHEnable = s.harness;
        EXPECT_TRUE(app.step(s.events));
        EXPECT_EQ(app.framesRun(), s.frames) << &s - script;
    }
}

TEST(IdleCountdown, AllowsThreeFramesAfterDeactivation)
{
    RkIdleCountdown idle;
    struct Pass {
        bool active, backgroundMove, frame;
    } passes[] = {
        {false, false, true}, {false, false, true}, {false, false, true}, {false, false, false},
        {false, true, true},  {true, false, true},  {false, false, true}, {false, false, true},
        {false, false, true}, {false, false, false},
    };
    // Inactive passes allow three frames, then none. A background-moving pass allows a frame, and
    // an active pass restarts the count of three.
    for (const Pass& p : passes)
        EXPECT_EQ(idle.allowFrame(p.active, p.backgroundMove), p.frame) << &p - passes;
}

TEST(FatalError, GoesToStandardErrorAndEndsWithCode1)
{
    // The threadsafe style runs the death test in a fresh process, so the fatal exit does not end
    // the test run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RkRegistry settings;
            sApp app(&settings);
            rkFatal("ERR08 : Memory overrun.");
        },
        ::testing::ExitedWithCode(1), "ERR08 : Memory overrun.");
}

} // namespace
