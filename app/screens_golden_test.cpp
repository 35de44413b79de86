// The flow's screens on llvmpipe at 640 x 360 with the shipped art and fonts: the title, the
// start menu with each choice highlighted, the configuration menu, the loading screen, the
// overlay over a running demo and the result view with three earlier scores. The processor and
// the scores are set by the test, so the pictures do not depend on the machine.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/config_menu.h"
#include "app/demo_menu.h"
#include "app/loading_unit.h"
#include "app/start_menu.h"
#include "app/title_screen.h"
#include "filter/image_plane_filter.h"
#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/virtual_keys.h"
#include "render/built_shaders_testing.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/prim_testing.h"
#include "render/textures/texture_resource.h"
#include "scene/unit_system.h"
#include "ui/font_resource.h"
#include "ui/font_system.h"

namespace {

// One isolated engine per test: a fake clock, a main system with one job thread, a started GL
// render system at 640 x 360, and the prim, font, unit and input systems the screens read.
struct Screens {
    FakeFrameClock clock;
    std::unique_ptr<sMain> main;
    BuiltShaders built;
    sRender* render = nullptr;
    primtest::ScreenView view;
    std::unique_ptr<sPrim> prim;
    std::unique_ptr<sFont> fonts;
    std::unique_ptr<sUnit> units;
    std::unique_ptr<sKeyboard> keyboard;
    std::unique_ptr<sMouse> mouse;
    rFont* menuFont = nullptr;
    rFont* resultFont = nullptr;

    // Brings the systems up with the main system first; false when no render system starts or
    // either font resource is missing, which every test asserts on before going on.
    bool start()
    {
        main = std::make_unique<sMain>(&clock);
        main->mJobThreadNum = 1;
        main->mFps = 30.0f;
        main->frameStep();
        built.make();
        render = glrender::makeStartedRenderSystem(640, 360);
        if (!render)
            return false;
        // Opaque black, so every pixel the screens leave uncovered has a fixed value.
        view.clearColor = 0xFF000000;
        render->setViewports(&view);
        prim = std::make_unique<sPrim>();
        fonts = std::make_unique<sFont>();
        menuFont = built.resources->get<rFont>("softtmp\\menu\\text\\qvfont");
        resultFont = built.resources->get<rFont>("softtmp\\menu\\text\\result_font");
        units = std::make_unique<sUnit>();
        keyboard = std::make_unique<sKeyboard>();
        mouse = std::make_unique<sMouse>();
        return menuFont && resultFont;
    }
    // Tears down in reverse: units first so no screen outlives the font references taken in start,
    // then those fonts, the prim system, the render system and the built resources.
    ~Screens()
    {
        units.reset();
        for (rFont* f : {menuFont, resultFont})
            if (f)
                built.resources->release(f);
        fonts.reset();
        prim.reset();
        delete render;
        built.reset();
    }
    // One 30 Hz frame: the fake clock moves exactly 1/30 s, units get move then move2, and the
    // keys are cleared so a key set before a step acts on that step only.
    void step()
    {
        clock.advanceSeconds(1.0 / 30.0);
        main->frameStep();
        units->move();
        units->move2();
        keyboard->mKeys = {};
    }
    GoldenImage draw()
    {
        primtest::runFrames(*render, *prim, 3);
        return glrender::presentedImage(*render);
    }
};

// Adds a newly made unit on the given line, failing the test if sUnit refuses it; the returned
// pointer lets the test inspect or steer the unit.
template <class T> T* add(Screens& s, u32 line = 1)
{
    auto* unit = new T();
    EXPECT_TRUE(s.units->addUnit(unit, line));
    return unit;
}

TEST(ScreensGolden, Title)
{
    Screens s;
    ASSERT_TRUE(s.start());
    add<uTitleScreen>(s);
    // Two steps let the screen run its first moves before the picture is taken.
    s.step();
    s.step();
    EXPECT_GOLDEN("title", s.draw());
}

TEST(ScreensGolden, StartMenuWithEachChoiceHighlighted)
{
    for (u32 choice = 0; choice < uStartMenu::kChoices; ++choice) {
        // A fresh engine for each choice, so no cursor state carries from one picture to the next.
        Screens s;
        ASSERT_TRUE(s.start());
        auto* menu = add<uStartMenu>(s);
        s.step();
        s.step();
        for (u32 i = 0; i < choice; ++i) {
            // Sets the down key's repeat bit in word key/32 at bit key%32, so a key code of 40
            // would be bit 8 of word 1; step clears it again afterwards.
            s.keyboard->mKeys.repeat[RK_VK_DOWN / 32] |= 1u << (RK_VK_DOWN % 32);
            s.step();
        }
        // Each step with the bit set moves the cursor down by one choice.
        ASSERT_EQ(menu->cursor(), s32(choice));
        EXPECT_GOLDEN("start_menu_" + std::to_string(choice), s.draw());
    }
}

TEST(ScreensGolden, ConfigurationMenu)
{
    Screens s;
    ASSERT_TRUE(s.start());
    add<uConfigMenu>(s);
    s.step();
    s.step();
    s.keyboard->mKeys.repeat[RK_VK_DOWN / 32] |= 1u << (RK_VK_DOWN % 32);
    s.step(); // "FULL SCREEN" highlighted
    EXPECT_GOLDEN("config_menu", s.draw());
}

TEST(ScreensGolden, LoadingScreen)
{
    Screens s;
    ASSERT_TRUE(s.start());
    auto* loading = add<uLoading>(s, 30);
    // Steps until the loading text reaches frame 3, giving up after 25 frames so the assert below
    // fails instead of the loop running on.
    for (int i = 0; i < 25 && loading->textFrame() != 3; ++i)
        s.step();
    ASSERT_EQ(loading->textFrame(), 3u); // "L" lifted
    EXPECT_GOLDEN("loading", s.draw());
}

// The demo menu over something to show through: a result image or a plain backdrop.
uDemoMenu* demoMenu(Screens& s)
{
    auto* menu = add<uDemoMenu>(s, 30);
    menu->mProcessorName = "  Test Processor 3000 @ 3.20GHz";
    menu->mProcessorCount = 8;
    menu->mIsIntel = false;
    return menu;
}

TEST(ScreensGolden, OverlayWithLiveScore)
{
    Screens s;
    ASSERT_TRUE(s.start());
    // A coloured backdrop, so whatever the overlay leaves uncovered shows in the picture.
    s.view.clearColor = 0xFF305070;
    auto* menu = demoMenu(s);
    s.step();
    menu->stopCounting();
    menu->setScore(1234.7f);
    s.step();
    EXPECT_GOLDEN("overlay", s.draw());
}

TEST(ScreensGolden, ResultWithThreePreviousScores)
{
    Screens s;
    ASSERT_TRUE(s.start());
    rTexture* image = s.built.resources->get<rTexture>("menu\\url\\url_j");
    ASSERT_NE(image, nullptr);
    auto* plane = add<uImagePlaneFilter>(s, 30);
    // The plane takes its own hold on the texture the test fetched.
    rkHoldResource(plane->mpTexture, image);
    plane->mRegionAdjust = false;
    auto* menu = demoMenu(s);
    // Each setScore followed by newRun records one finished run before the final score is set.
    for (f32 run : {1111.0f, 2222.0f, 3333.0f, 4444.0f}) {
        menu->setScore(run);
        menu->newRun();
    }
    menu->stopCounting();
    menu->setScore(5678.9f);
    menu->showResult();
    s.step();
    s.step();
    EXPECT_GOLDEN("result", s.draw());
    // Units go first so the plane drops its hold before the test releases its own reference to the
    // texture.
    s.units.reset();
    s.built.resources->release(image);
}

} // namespace
