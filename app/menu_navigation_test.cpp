// The start and configuration menus steered by keys and the mouse, on the null device with the
// shipped menu layouts, at half the reference size (mouse pixels are half reference pixels).
#include <gtest/gtest.h>

#include <memory>

#include "app/config_menu.h"
#include "app/game_system.h"
#include "app/start_menu.h"
#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/virtual_keys.h"
#include "render/built_shaders_testing.h"
#include "render/null/null_device.h"
#include "render/prim_system.h"
#include "render/render_system.h"
#include "scene/unit_system.h"

namespace {

// Builds the clock, main, render, prim, unit, keyboard, mouse and game systems that the menus run
// on, with a null render driver on a 640 x 360 headless output; the test steps frames itself.
struct MenuInput : ::testing::Test {
    FakeFrameClock clock;
    std::unique_ptr<sMain> main;
    BuiltShaders built;
    sRender* render = nullptr;
    std::unique_ptr<sPrim> prim;
    std::unique_ptr<sUnit> units;
    std::unique_ptr<sKeyboard> keyboard;
    std::unique_ptr<sMouse> mouse;
    std::unique_ptr<sGame> game;

    void SetUp() override
    {
        // The fake clock makes each frame exactly 1/30 s, matching mFps.
        main = std::make_unique<sMain>(&clock);
        main->mJobThreadNum = 1;
        main->mFps = 30.0f;
        main->frameStep();
        // Every driver the renderer asks for is the null one, so the menus draw on the null
        // device.
        sRender::setDriverFactory([](std::string*) -> std::unique_ptr<RdDriver> { return std::make_unique<RdNullDriver>(); });
        built.make();
        RenderShell shell;
        shell.headlessWidth = 640;
        shell.headlessHeight = 360;
        sRender::setShell(shell);
        render = new sRender();
        // The headless shell applies only to this one construction.
        sRender::setShell(RenderShell{});
        // Startup is stepped until it reports that it is done.
        while (!render->startupStep()) {
        }
        prim = std::make_unique<sPrim>();
        units = std::make_unique<sUnit>();
        keyboard = std::make_unique<sKeyboard>();
        mouse = std::make_unique<sMouse>();
        game = std::make_unique<sGame>();
    }
    void TearDown() override
    {
        // Units are released first, while the game, prim and renderer still exist; keyboard, mouse
        // and main follow when the fixture is destroyed.
        units.reset();
        game.reset();
        prim.reset();
        delete render;
        built.reset();
        sRender::setDriverFactory(nullptr);
    }
    template <class T> T* add()
    {
        auto* unit = new T();
        EXPECT_TRUE(units->addUnit(unit, 1));
        // Two frames after adding let the new unit run before it is checked or steered.
        frame();
        frame();
        return unit;
    }
    void key(u8 k)
    {
        // A key's bit sits in word k / 32 at bit k % 32, so key 40 is word 1, bit 8. Setting held,
        // trigger and repeat makes it a fresh press for one frame.
        keyboard->mKeys.held[k / 32] |= 1u << (k % 32);
        keyboard->mKeys.trigger[k / 32] |= 1u << (k % 32);
        keyboard->mKeys.repeat[k / 32] |= 1u << (k % 32);
        frame();
    }
    // Moves the mouse to a reference point (it takes output pixels: half of them here).
    void point(f32 x, f32 y)
    {
        mouse->mCursorX = s32(x / 2.0f);
        mouse->mCursorY = s32(y / 2.0f);
        mouse->mMoveX = 1;
    }
    // Without held, the click is a press that is already released, as in the click on sel2 below.
    void click(bool held = true)
    {
        mouse->mButtons.trigger[0] |= 1;
        if (held)
            mouse->mButtons.held[0] |= 1;
    }
    void frame()
    {
        clock.advanceSeconds(1.0 / 30.0);
        main->frameStep();
        units->move();
        units->move2();
        // Keys last one frame. Of the mouse buttons only held carries over, and movement is
        // cleared so the next frame sees no motion unless point is called.
        keyboard->mKeys = {};
        const u32 held = mouse->mButtons.held[0];
        mouse->mButtons = {};
        mouse->mButtons.held[0] = held; // a held button stays held until the test lets go
        mouse->mMoveX = mouse->mMoveY = 0;
    }
};

// Each case gets a fresh start menu with the cursor on choice 0, steers it, and then checks the
// cursor, the decision and which choice shows its lit sprite.
TEST_F(MenuInput, TheStartMenuFollowsKeysAndTheMouse)
{
    // The shipped layout: choice i at (480, 500 + 64 i), 320 x 48.
    struct Case {
        const char* name;
        void (*steer)(MenuInput&);
        // The mouse at (640, 590) is inside choice 1, which spans y 564 to 612, and (500, 650) is
        // inside choice 2, which spans 628 to 676. (100, 100) lies left of every choice, so the
        // cursor stays at 0.
        s32 cursor;
        bool decided;
    } cases[] = {
        {"up on the first highlights the third", [](MenuInput& t) { t.key(RK_VK_UP); }, 2, false},
        {"down wraps around", [](MenuInput& t) { for (int i = 0; i < 4; ++i) t.key(RK_VK_DOWN); }, 1, false},
        {"return decides the cursor", [](MenuInput& t) { t.key(RK_VK_DOWN); t.key(RK_VK_RETURN); }, 1, true},
        {"the mouse over sel1, then return",
         [](MenuInput& t) { t.point(640, 590); t.frame(); t.key(RK_VK_RETURN); }, 1, true},
        {"the mouse off every choice keeps the cursor", [](MenuInput& t) { t.point(100, 100); t.frame(); }, 0, false},
        {"a click on sel2 decides it", [](MenuInput& t) { t.point(500, 650); t.click(false); t.frame(); }, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* menu = add<uStartMenu>();
        ASSERT_TRUE(menu->hasLayout());
        c.steer(*this);
        EXPECT_EQ(menu->cursor(), c.cursor);
        EXPECT_EQ(menu->decided(), c.decided);
        if (c.decided) {
            EXPECT_EQ(menu->choice(), c.cursor);
        }
        for (u32 i = 0; i < uStartMenu::kChoices; ++i) {
            char name[8] = {'s', 'e', 'l', char('0' + i), 0};
            // Choice i uses sprite 2i, or 2i + 1 while lit; with the cursor on 1, sel0, sel1 and
            // sel2 show 0, 3 and 4.
            EXPECT_EQ(menu->findEntry(name)->sprId, 2 * i + (s32(i) == c.cursor ? 1 : 0)) << name;
        }
        // The menu is killed and given two frames to go before the next case adds its own.
        menu->kill();
        frame();
        frame();
    }
}

TEST_F(MenuInput, ConfigurationRowsWrapAndListValuesStopAtTheirEnds)
{
    auto* menu = add<uConfigMenu>();
    struct Step {
        u8 key;
        u32 row;
    } steps[] = {{RK_VK_UP, 5}, {RK_VK_DOWN, 0}, {RK_VK_DOWN, 1}, {RK_VK_DOWN, 2}, {RK_VK_DOWN, 3},
                 {RK_VK_DOWN, 4}, {RK_VK_DOWN, 5}, {RK_VK_DOWN, 0}, {RK_VK_DOWN, 1}};
    // The six rows wrap both ways: up from row 0 reaches 5, and down from 5 reaches 0.
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(menu->currentRow(), s.row);
    }
    // FULL SCREEN: there is no window here, so it starts OFF; Right turns it on, then stops.
    EXPECT_EQ(menu->row(uConfigMenu::ROW_FULL_SCREEN).value, 0u);
    key(RK_VK_RIGHT);
    // The second Right changes nothing, because the list stops at its last value.
    key(RK_VK_RIGHT);
    EXPECT_EQ(menu->row(uConfigMenu::ROW_FULL_SCREEN).value, 1u);
    EXPECT_FALSE(menu->row(uConfigMenu::ROW_FULL_SCREEN).canIncrease()) << "only \"<\" is left";
    EXPECT_TRUE(menu->row(uConfigMenu::ROW_FULL_SCREEN).canDecrease());

    // Escape leaves without applying anything.
    const bool loop = game->mDemoLoop;
    key(RK_VK_ESCAPE);
    EXPECT_TRUE(menu->finished());
    EXPECT_FALSE(menu->applies());
    EXPECT_EQ(game->mDemoLoop, loop);
}

TEST_F(MenuInput, HoldingTheButtonOnAnArrowRepeatsAfter15FramesThenEvery2)
{
    game->setBgmVolume(120);
    auto* menu = add<uConfigMenu>();
    // BGM VOLUME's ">" cell: row 4 at y 115 + 4 x (26 + 48), x 180 + 26 x 22 + 26 x 5 + 13.
    point(905, 425);
    frame();
    ASSERT_EQ(menu->currentRow(), u32(uConfigMenu::ROW_BGM_VOLUME));
    std::vector<int> changes;
    u32 last = menu->row(uConfigMenu::ROW_BGM_VOLUME).value;
    // The button stays held through all 40 frames.
    click();
    for (int f = 0; f < 40; ++f) {
        frame();
        const u32 now = menu->row(uConfigMenu::ROW_BGM_VOLUME).value;
        if (now != last)
            changes.push_back(f);
        last = now;
    }
    // The first change comes on the press, and holding repeats from frame 15 every 2 frames.
    // Starting from 120, the seventh step reaches 127, so nothing changes after frame 25.
    EXPECT_EQ(changes, (std::vector<int>{0, 15, 17, 19, 21, 23, 25}));
    EXPECT_EQ(last, 127u) << "the range stops at its maximum";
}

TEST_F(MenuInput, ReturnAppliesEveryValueOverSixFrames)
{
    game->mDemoLoop = true;
    game->setBgmVolume(100);
    auto* menu = add<uConfigMenu>();
    // Three Downs reach row 3, the LOOP row, and the next Down reaches the volume row.
    key(RK_VK_DOWN);
    key(RK_VK_DOWN);
    key(RK_VK_DOWN);
    key(RK_VK_LEFT); // LOOP off
    key(RK_VK_DOWN);
    key(RK_VK_LEFT); // volume 99
    key(RK_VK_DOWN);
    key(RK_VK_RETURN);
    ASSERT_TRUE(menu->finished());
    ASSERT_TRUE(menu->applies());
    EXPECT_TRUE(game->mDemoLoop) << "nothing changes before the apply sequence";
    // The count includes the call that returns true, so 6 means five unfinished steps and then the
    // last one.
    int steps = 1;
    while (!menu->applyStep() && steps < 20)
        ++steps;
    EXPECT_EQ(steps, 6);
    EXPECT_FALSE(game->mDemoLoop);
    EXPECT_EQ(game->bgmVolume(), 99u);
}

// resolutionList sorts the offered sizes by width and then height, adds the output size if it is
// missing, and reports that size's index.
TEST(ConfigResolutions, TheSizeInUseIsAlwaysListedAndSelected)
{
    using S = uConfigMenu::Size;
    struct Case {
        const char* name;
        std::vector<S> offered;
        S output;
        std::vector<u32> widths;
        u32 current;
    } cases[] = {
        {"listed", {{1920, 1080}, {800, 600}, {1280, 720}}, {1280, 720}, {800, 1280, 1920}, 1},
        {"not listed", {{1920, 1080}, {1280, 720}}, {1366, 768}, {1280, 1366, 1920}, 1},
        {"sorted by height too", {{1280, 800}, {1280, 720}}, {1280, 800}, {1280, 1280}, 1},
        {"no modes at all", {}, {1024, 576}, {1024}, 0},
    };
    for (const Case& c : cases) {
        // Starts at 99 so that a missing write shows up as a failure.
        u32 current = 99;
        const std::vector<S> sizes = uConfigMenu::resolutionList(c.offered, c.output, &current);
        std::vector<u32> widths;
        for (const S& s : sizes)
            widths.push_back(s.width);
        EXPECT_EQ(widths, c.widths) << c.name;
        EXPECT_EQ(current, c.current) << c.name;
        EXPECT_EQ(sizes[current].width, c.output.width) << c.name;
        EXPECT_EQ(sizes[current].height, c.output.height) << c.name;
    }
}

} // namespace
