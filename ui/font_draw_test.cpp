// Drawing text on the null device: the quads, passes, colours and variations a text records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/built_shaders_testing.h"
#include "render/commands/trans_buffers.h"
#include "render/commands/trans_technique.h"
#include "render/null/null_device.h"
#include "render/prim_testing.h"
#include "scene/unit_system.h"
#include "ui/font_system.h"
#include "ui/font_testing.h"

RK_REGISTER_CLASS(primtest::tScriptUnit, cUnit)

namespace {

// One text quad read back from a recorded draw. It holds the font technique variation whose
// shaders match the draw, and the two colour parameters as four floats each. It also holds the
// rectangle, converted from normalised device coordinates to pixels of the 320 x 180 viewport, and
// the texture coordinates of the top-left and bottom-right corners.
struct DrawnQuad {
    // ~0u means no variation matched; read drops such draws as not being text.
    u32 variation = ~0u;
    f32 color[4] = {}, second[4] = {};
    f32 left, top, right, bottom; // viewport pixels
    f32 u0, v0, u1, v1;
};

// Fixture: a headless null-driver renderer at kWidth x kHeight, a font system with one test font,
// and one drawable script unit. Each test sets that unit's script to record text.
struct TextDraws : ::testing::Test {
    static constexpr u32 kWidth = 320, kHeight = 180;
    FakeFrameClock clock;
    std::unique_ptr<sMain> main;
    BuiltShaders built;
    sRender* render = nullptr;
    std::unique_ptr<sFont> fonts;
    std::unique_ptr<sUnit> units;
    primtest::ScreenView view;
    primtest::tScriptUnit* unit = nullptr;
    rFont* latin = nullptr;

    void SetUp() override
    {
        main = std::make_unique<sMain>(&clock);
        main->mJobThreadNum = 1;
        main->frameStep();
        // The driver factory and the shell are static settings. They are set before sRender is
        // constructed and cleared in TearDown, so other tests do not inherit them.
        sRender::setDriverFactory([](std::string*) -> std::unique_ptr<RdDriver> { return std::make_unique<RdNullDriver>(); });
        RenderShell shell;
        shell.headlessWidth = kWidth;
        shell.headlessHeight = kHeight;
        sRender::setShell(shell);
        built.make();
        render = new sRender();
        render->setViewports(&view);
        fonts = std::make_unique<sFont>();
        // The test font's glyphs sample a white texture the data tree has.
        latin = fonttest::load(fonttest::file({fonttest::entry(0x02, fonttest::latinGlyphs(), "system\\texture\\NullWhite")}));
        ASSERT_NE(latin, nullptr);
        units = std::make_unique<sUnit>();
        unit = new primtest::tScriptUnit();
        unit->setDrawable(true);
        unit->setTransFlag(true);
        unit->setTransView(1);
        unit->setTransMode(0xFF);
        // Being an ASSERT, a refused unit ends SetUp and the test before any drawing.
        ASSERT_TRUE(units->addUnit(unit, 0));
        units->move();
        units->move();
    }
    void TearDown() override
    {
        // Resources are released in the reverse of the order SetUp made them: units, font, font
        // system, renderer, shaders.
        units.reset();
        delete latin;
        fonts.reset();
        delete render;
        built.reset();
        sRender::setDriverFactory(nullptr);
        sRender::setShell({});
    }

    // Draws through a unit's recorder and reads back the font technique's draws.
    std::vector<DrawnQuad> draw(const std::function<void(cTrans&)>& script)
    {
        // One whole frame per call; the trans of viewport 0 is read before endFrame, while the
        // frame that recorded it is still open.
        unit->script = script;
        render->beginFrame();
        render->move();
        std::vector<DrawnQuad> quads = read(render->trans(0));
        render->endFrame();
        return quads;
    }

    std::vector<DrawnQuad> read(const cTrans& trans)
    {
        sShader& shaders = *sShader::sInstance;
        // Without the font technique nothing can be matched, and an empty list comes back.
        cTrans::Technique* technique = render->technique(shaders.findTechnique("tLwFont"));
        const s32 colorSlot = shaders.parameterSlot("gLwFontColor");
        const s32 secondSlot = shaders.parameterSlot("gLwFontRevColor");
        std::vector<DrawnQuad> quads;
        if (!technique)
            return quads;
        // The keys are copied and stable-sorted, so quads come back in sort-key order with equal
        // keys kept in recording order. The tests index quads by this order.
        std::vector<TransKeyEntry> keys(trans.keys(), trans.keys() + trans.tagCount());
        std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.key < b.key; });
        for (const TransKeyEntry& entry : keys) {
            const auto* record = reinterpret_cast<const TransDrawRecord*>(trans.record(entry));
            if (record->kind != TRANS_DRAW)
                continue;
            DrawnQuad quad;
            // Both shaders must equal those of a variation's pass 0. If several variations match,
            // the last one wins.
            for (u32 v = 0; v < technique->variationCount(); ++v) {
                const TransShader *vs, *ps;
                if (technique->shaders(0, v, &vs, &ps) && ps == record->pixelShader && vs == record->vertexShader)
                    quad.variation = v;
            }
            if (quad.variation == ~0u)
                continue; // not text
            // Parameters are taken one per binding, the vertex shader's bindings first and then
            // the pixel shader's, so `index` runs across both shaders.
            u32 index = 0;
            for (const TransShader* shader : {record->vertexShader, record->pixelShader})
                for (const TransBinding& binding : shader->bindings) {
                    const void* data = record->params()[index++].data;
                    // Each colour is 16 bytes, four f32 values; a binding with null data leaves
                    // that colour at zero.
                    if (binding.parameter == u32(colorSlot) && data)
                        std::memcpy(quad.color, data, 16);
                    if (binding.parameter == u32(secondSlot) && data)
                        std::memcpy(quad.second, data, 16);
                }
            const auto& stream = record->geometry->streams[0];
            // Address of the draw's first vertex: buffer contents, plus the stream offset, plus
            // startVertex times the stride.
            const u8* bytes = static_cast<cTrans::VertexBuffer*>(stream.buffer)->deviceBuffer()->contents() +
                              stream.offset + size_t(record->arguments.plain.startVertex) * stream.stride;
            f32 v[4][8];
            // Copies four consecutive vertices of eight floats each: components 0 and 1 are x and
            // y, and 3 and 4 are u and v.
            std::memcpy(v, bytes, sizeof v);
            // Top-left, bottom-left, top-right, bottom-right in normalised device coordinates.
            quad.left = (v[0][0] + 1) * 0.5f * kWidth, quad.right = (v[2][0] + 1) * 0.5f * kWidth;
            quad.top = (1 - v[0][1]) * 0.5f * kHeight, quad.bottom = (1 - v[1][1]) * 0.5f * kHeight;
            // u0 and v0 come from the top-left vertex, and u1 and v1 from the bottom-right one.
            quad.u0 = v[0][3], quad.v0 = v[0][4], quad.u1 = v[3][3], quad.v1 = v[3][4];
            quads.push_back(quad);
        }
        return quads;
    }
};

TEST_F(TextDraws, OutlineRingsComeFirstInTheOutlineColourThenTheText)
{
    sFont::Size size;
    TextStyle style = initTextStyle(true, 0, TEXT_ALIGN_LEFT, 0);
    style.outlineWidth = 2;
    auto quads = draw([&](cTrans& t) { size = fonts->drawText("AB", t, 20, 30, 0x123, 0xFFFFFFFF, 1, style); });
    // A is 10 pixels wide and B is 6, giving 16; 12 is the cell height.
    EXPECT_EQ(size, (sFont::Size{16, 12}));
    // Width 2: 4 positions of ring 1 and 8 of ring 2, then the text: 13 passes of 2 glyphs.
    ASSERT_EQ(quads.size(), 26u);
    // The first twelve offsets are the outline positions in drawing order, and the last, {0, 0},
    // is the text itself.
    const std::pair<f32, f32> offsets[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {0, 2}, {0, -2}, {1, 1},
                                           {1, -1}, {-1, 1}, {-1, -1}, {2, 0}, {-2, 0}, {0, 0}};
    for (u32 pass = 0; pass < 13; ++pass) {
        // Checks the first glyph, A, of each pass, which sits at the pen position plus the pass
        // offset.
        const DrawnQuad& a = quads[pass * 2];
        EXPECT_NEAR(a.left, 20 + offsets[pass].first, 1e-3) << "pass " << pass;
        EXPECT_NEAR(a.top, 30 + offsets[pass].second, 1e-3) << "pass " << pass;
        EXPECT_EQ(a.variation, 0u);
        EXPECT_FLOAT_EQ(a.color[0], pass < 12 ? 0.0f : 1.0f) << "pass " << pass; // black rings, white text
        EXPECT_FLOAT_EQ(a.color[3], 1.0f);
    }
    // The glyph quad samples its cell up to the glyph's width, at texel centres.
    const DrawnQuad& b = quads[25];
    EXPECT_NEAR(b.right - b.left, 6.0f, 1e-3);
    EXPECT_FLOAT_EQ(b.u0, 10.5f / 64.0f); // B's cell starts at texel 10
    // 10 + 6 texels of B's width, plus the half texel.
    EXPECT_FLOAT_EQ(b.u1, 16.5f / 64.0f);
    // The first row of cells ends at texel 12, the cell height.
    EXPECT_FLOAT_EQ(b.v1, 12.5f / 64.0f);
}

TEST_F(TextDraws, ColourModesTakeTheSecondColourAndDrawNoOutline)
{
    TextStyle style = initTextStyle(true, 0, TEXT_ALIGN_LEFT, 0xFF00FF00);
    style.setColorMode(TEXT_COLOR_INVERSE);
    // Read as A, R, G, B, 0xFF204060 gives red 32, green 64 and blue 96 out of 255. Inverse mode
    // puts 1 minus each of these into the second colour and keeps alpha at 1.
    auto quads = draw([&](cTrans& t) { fonts->drawText("A", t, 0, 0, 0, 0xFF204060, 1, style); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].variation, 5u); // the two-colour base + page 0
    EXPECT_FLOAT_EQ(quads[0].color[0], 32 / 255.0f);
    EXPECT_FLOAT_EQ(quads[0].second[0], 1 - 32 / 255.0f);
    EXPECT_FLOAT_EQ(quads[0].second[2], 1 - 96 / 255.0f);
    EXPECT_FLOAT_EQ(quads[0].second[3], 1.0f);

    // In this mode the second colour is the style's 0xFF00FF00: green 1, red 0.
    style.setColorMode(TEXT_COLOR_SECOND);
    quads = draw([&](cTrans& t) { fonts->drawText("A", t, 0, 0, 0, 0xFF204060, 1, style); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].second[1], 1.0f);
    EXPECT_FLOAT_EQ(quads[0].second[0], 0.0f);
}

TEST_F(TextDraws, ClippedGlyphsAreCutWithTheirTextureCoordinatesAndCountOnlyWhatShows)
{
    TextStyle style = initTextStyle(false, 0, TEXT_ALIGN_LEFT, 0);
    style.setClipMode(TEXT_CLIP_RECT);
    style.setClipRect(5, 0, 18, 100);
    sFont::Size size;
    // A at 0-10 is cut to 5-10, B at 10-16 stays whole, A at 16-26 is cut to 16-18; the last A
    // (26-36) lies outside.
    const auto quads = draw([&](cTrans& t) { size = fonts->drawText("ABAA", t, 0, 0, 0, 0xFFFFFFFF, 1, style); });
    ASSERT_EQ(quads.size(), 3u);
    // Only the parts that show are counted: 5 + 6 + 2 = 13 pixels wide.
    EXPECT_EQ(size, (sFont::Size{13, 12}));
    EXPECT_NEAR(quads[0].left, 5.0f, 1e-3);
    // The first A's cell starts at texel 0; the 5 clipped pixels move u0 to texel 5, plus the half
    // texel.
    EXPECT_FLOAT_EQ(quads[0].u0, 5.5f / 64.0f);
    EXPECT_FLOAT_EQ(quads[0].u1, 10.5f / 64.0f);
    EXPECT_NEAR(quads[2].right, 18.0f, 1e-3);
    // The third A keeps only its first 2 texels, so u1 is texel 2 plus the half texel.
    EXPECT_FLOAT_EQ(quads[2].u1, 2.5f / 64.0f);
}

} // namespace
