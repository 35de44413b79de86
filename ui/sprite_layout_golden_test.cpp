// The showcase layout on llvmpipe at three shapes of output: 16:9 as laid out, 4:3 with its
// 16:9 frame letterboxed, 21:9 with the frame pillarboxed. Turning gears keep their shape, an
// additive glow and a multiplying box blend over the backdrop, tinted arrows (one mirrored) and
// stars sit where the stretched layout puts them, a corner mark keeps its position, and a label
// in the menu font is anchored to the bottom-right corner.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/built_shaders_testing.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/prim_testing.h"
#include "scene/unit_system.h"
#include "ui/font_resource.h"
#include "ui/font_system.h"
#include "ui/reference_screen.h"
#include "ui/sprite_layout_testing.h"

namespace {

constexpr u32 kTurnFrames = 32; // the left gear turns 16 x 32 = 512 (an eighth of a turn)

// The label the test unit draws over its layout, measured from the bottom-right corner.
void label(sFont& fonts, cTrans& trans)
{
    const RdViewport viewport = trans.viewport();
    const ReferenceScreen screen(viewport.width, viewport.height);
    const char* text = "QUIVERTIDE";
    const TextStyle style = initTextStyle(true, TEXT_LINE_BREAK, TEXT_ALIGN_LEFT, 1);
    const sFont::Size size = fonts.measureText(text, 1, style);
    // Its size in layout pixels: the font is drawn at its own size on any output.
    const f32 toLayout = screen.scaled() ? f32(ReferenceScreen::kWidth) / f32(viewport.width) : 1.0f;
    const ReferenceScreen::Point at =
        screen.place(30, 30, f32(size.width) * toLayout, f32(size.height) * toLayout, ReferenceScreen::ANCHOR_BOTTOM_RIGHT);
    fonts.drawText(text, trans, at.x, at.y, 0xFFFFF, 0xFFFFFFFF, 1, style);
}

GoldenImage drawnShowcase(u32 width, u32 height)
{
    TestTempFolder folder;
    sprtest::buildShowcase(folder);
    FakeFrameClock clock;
    sMain main(&clock);
    main.frameStep();
    BuiltShaders built;
    built.make();
    sRender* render = glrender::makeStartedRenderSystem(width, height);
    if (!render)
        return {};
    primtest::ScreenView view;
    view.clearColor = 0xFF000000;
    render->setViewports(&view);
    auto prim = std::make_unique<sPrim>();
    auto fonts = std::make_unique<sFont>();
    rFont* menu = built.resources->get<rFont>("softtmp\\menu\\text\\qvfont", sResource::REQ_LOAD);
    EXPECT_NE(menu, nullptr);

    // The showcase lies in a data tree of its own.
    built.resources->setRootDirectory((folder / "data").c_str());
    auto units = std::make_unique<sUnit>();
    auto* unit = new sprtest::tLayoutUnit();
    unit->setDrawable(true);
    unit->setTransFlag(true);
    unit->setTransView(1);
    unit->setTransMode(0xFF);
    unit->after = [&](cTrans& t) { label(*fonts, t); };
    EXPECT_TRUE(unit->selectLayout(sprtest::kShowcase));
    EXPECT_TRUE(units->addUnit(unit, 0));
    for (u32 i = 0; i < kTurnFrames + 2; ++i) // init, the first frame, then the turning frames
        units->move();
    primtest::runFrames(*render, *prim, 3);
    GoldenImage image = glrender::presentedImage(*render);
    units.reset();
    if (menu)
        built.resources->release(menu);
    fonts.reset();
    prim.reset();
    built.reset();
    delete render;
    return image;
}

TEST(SpriteLayoutGolden, SixteenByNineAsLaidOut)
{
    const GoldenImage image = drawnShowcase(640, 360);
    ASSERT_EQ(image.width, 640u);
    EXPECT_GOLDEN("sprite_layout_16x9", image);
}

TEST(SpriteLayoutGolden, FourByThreeLetterboxesTheFrame)
{
    const GoldenImage image = drawnShowcase(512, 384);
    ASSERT_EQ(image.width, 512u);
    EXPECT_GOLDEN("sprite_layout_4x3", image);
}

TEST(SpriteLayoutGolden, TwentyOneByNinePillarboxesTheFrame)
{
    const GoldenImage image = drawnShowcase(640, 270);
    ASSERT_EQ(image.width, 640u);
    EXPECT_GOLDEN("sprite_layout_21x9", image);
}

} // namespace
