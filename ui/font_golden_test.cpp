// Text on llvmpipe: paragraphs in the menu font (a font file the content builder made) and in the
// runtime font, Latin and Japanese, left, centre and right aligned, wrapped and clipped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/built_shaders_testing.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/prim_testing.h"
#include "scene/unit_system.h"
#include "ui/font_resource.h"
#include "ui/font_system.h"

namespace {

constexpr u32 kWidth = 480, kHeight = 270;

// Draws `script` through one unit for a few frames and returns the presented picture.
GoldenImage drawnText(const std::function<void(sFont&, cTrans&)>& script)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.frameStep();
    BuiltShaders built;
    built.make();
    sRender* render = glrender::makeRenderSystem(kWidth, kHeight);
    if (!render)
        return {};
    primtest::ScreenView view;
    view.clearColor = 0xFF182838;
    render->setViewports(&view);
    auto fonts = std::make_unique<sFont>();
    rFont* menu = built.resources->get<rFont>("softtmp\\menu\\text\\qvfont", sResource::REQ_LOAD);
    EXPECT_NE(menu, nullptr);
    while (!render->startupStep()) {
    }
    auto units = std::make_unique<sUnit>();
    auto* unit = new primtest::tScriptUnit();
    unit->setDrawable(true);
    unit->setTransFlag(true);
    unit->setTransView(1);
    unit->setTransMode(0xFF);
    unit->script = [&](cTrans& t) { script(*fonts, t); };
    EXPECT_TRUE(units->addUnit(unit, 0));
    units->move();
    units->move();
    glrender::runFrames(*render, 3);
    GoldenImage image = glrender::presentedImage(*render);
    units.reset();
    if (menu)
        built.resources->release(menu);
    fonts.reset();
    built.reset();
    delete render;
    return image;
}

// One paragraph of a group: a left-aligned Latin line, a centred Japanese line, a right-aligned
// mixed line, then a wrapped paragraph cut by a clip rectangle (its frame drawn with the text's
// own glyphs would hide it, so the rectangle is left to show by where the glyphs end).
void paragraph(sFont& fonts, cTrans& t, u16 group, f32 lineHeight)
{
    const TextStyle left = initTextStyle(false, TEXT_LINE_BREAK, TEXT_ALIGN_LEFT, 0);
    TextStyle centre = initTextStyle(true, TEXT_LINE_BREAK, TEXT_ALIGN_CENTER, 0);
    centre.outlineColor = 0xFF000000;
    TextStyle right = initTextStyle(false, TEXT_LINE_BREAK, TEXT_ALIGN_RIGHT, 0);
    right.setColorMode(TEXT_COLOR_SECOND);
    right.secondColor = 0xFF2050C0;
    f32 y = 8;
    fonts.drawText("Quivertide Benchmark 1.0", t, 10, y, 0, 0xFFF0F0F0, group, left);
    y += lineHeight + 4;
    fonts.drawText("\xE3\x83\x99\xE3\x83\xB3\xE3\x83\x81\xE3\x83\x9E\xE3\x83\xBC\xE3\x82\xAF\xE3\x82\x92\xE9\x96\x8B"
                   "\xE5\xA7\x8B\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99",
                   t, kWidth / 2.0f, y, 0, 0xFFFFE070, group, centre); // ベンチマークを開始します
    y += lineHeight + 4;
    fonts.drawText("\xE8\xA7\xA3\xE5\x83\x8F\xE5\xBA\xA6 1280x720", t, kWidth - 10.0f, y, 0, 0xFFFFFFFF, group,
                   right); // 解像度 1280x720
    y += lineHeight + 10;
    TextStyle wrapped = initTextStyle(false, TEXT_LINE_WRAP, TEXT_ALIGN_LEFT, 0);
    wrapped.setClipMode(TEXT_CLIP_RECT);
    wrapped.setClipRect(40, s32(y), 440, s32(y + 2.5f * lineHeight));
    fonts.drawText("The score grows with every frame; \xE3\x82\xB9\xE3\x82\xB3\xE3\x82\xA2\xE3\x81\xAF"
                   "\xE6\xAF\x8E\xE3\x83\x95\xE3\x83\xAC\xE3\x83\xBC\xE3\x83\xA0\xE5\xA2\x97\xE3\x81\x88"
                   "\xE3\x81\xBE\xE3\x81\x99. A faster machine scores higher.",
                   t, 40, y, 0, 0xFFA0FFA0, group, wrapped); // スコアは毎フレーム増えます
}

TEST(FontGolden, AParagraphInTheMenuFont)
{
    const GoldenImage image = drawnText([](sFont& fonts, cTrans& t) { paragraph(fonts, t, 1, 26); });
    ASSERT_EQ(image.width, kWidth);
    EXPECT_GOLDEN("font_menu", image);
}

TEST(FontGolden, AParagraphInTheRuntimeFont)
{
    const GoldenImage image = drawnText([](sFont& fonts, cTrans& t) { paragraph(fonts, t, 0, 27); });
    ASSERT_EQ(image.width, kWidth);
    EXPECT_GOLDEN("font_runtime", image);
}

} // namespace
