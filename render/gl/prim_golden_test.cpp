// Loose primitives from three recorders in one frame, batched and drawn with tLwPrimStandard on
// llvmpipe: coloured and textured sprites, additive glows and lines, in screen space and as
// camera-facing billboards in a perspective view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/built_shaders_testing.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/prim_testing.h"
#include "render/textures/texture_testing.h"
#include "scene/unit_system.h"

RK_REGISTER_CLASS(primtest::tScriptUnit, cUnit)

namespace {

constexpr u32 kWidth = 320, kHeight = 180;

// A camera at (0, 0, 6) looking down -z, as registers (row-vector matrices by columns).
struct CameraView : primtest::ScreenView {
    void setup(u32 index, cTrans& trans) override
    {
        ScreenView::setup(index, trans);
        sShader& s = *sShader::sInstance;
        const f32 n = 0.5f, f = 50.0f, focal = 1.0f / std::tan(0.5f), aspect = f32(kWidth) / f32(kHeight);
        const f32 viewProj[16] = {focal / aspect, 0, 0, 0, 0, focal, 0, 0,
                                  0, 0, f / (n - f), f / (n - f) * -6.0f + n * f / (n - f), 0, 0, -1, 6};
        const f32 view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -6, 0, 0, 0, 1};
        const f32 viewInverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 6, 0, 0, 0, 1};
        trans.setFloats(u32(s.parameterSlot("gLwViewProj")), viewProj, 4);
        trans.setFloats(u32(s.parameterSlot("gLwView")), view, 4);
        trans.setFloats(u32(s.parameterSlot("gLwViewI")), viewInverse, 4);
    }
};

// A soft round spot, white with alpha falling off to the edge.
rTexture* spotTexture()
{
    TextureImage image;
    image.width = image.height = 32;
    std::vector<u8> texels(32 * 32 * 4);
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 32; ++x) {
            const f32 dx = (f32(x) + 0.5f - 16) / 16, dy = (f32(y) + 0.5f - 16) / 16;
            const f32 a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            u8* p = &texels[(y * 32 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = u8(a * a * 255);
        }
    image.data.push_back(texels);
    return textest::loadedTexture(image);
}

TEST(PrimGolden, SpritesAndLinesFromThreeThreadsInOneFrame)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.mJobThreadNum = 3;
    main.frameStep();
    BuiltShaders built;
    built.make();
    sRender* render = glrender::makeStartedRenderSystem(kWidth, kHeight);
    ASSERT_NE(render, nullptr);
    CameraView view;
    render->setViewports(&view);
    auto prim = std::make_unique<sPrim>();
    prim->mScreenSize[0] = kWidth; // screen primitives in pixels of this frame
    prim->mScreenSize[1] = kHeight;
    rTexture* spot = spotTexture();

    auto units = std::make_unique<sUnit>();
    primtest::tScriptUnit* scripts[3];
    for (auto*& s : scripts) {
        s = new primtest::tScriptUnit();
        s->setDrawable(true);
        s->setTransFlag(true);
        s->setTransView(1);
        s->setTransMode(0xFF);
        ASSERT_TRUE(units->addUnit(s, 0));
    }
    // Thread 0: a row of flat tiles behind everything, and a grid of lines over them.
    scripts[0]->script = [](cTrans& t) {
        PrimBuilder& b = sPrim::sInstance->begin(t, PASS_SCREEN, 64 * 900);
        for (u32 i = 0; i < 6; ++i)
            b.sprite(10 + i * 50.0f, 120, 44, 44, 0xFF000000 | (0x30 + i * 0x20) << 16 | 0x4080, 0, 0);
        PrimBuilder& lines = sPrim::sInstance->begin(t, PASS_SCREEN, 64 * 100);
        for (u32 i = 0; i <= 8; ++i)
            lines.line({10.0f + i * 37.5f, 110, 0}, {10.0f + i * 37.5f, 170, 0}, 0xFFFFFFFF, 0xFF4060FF,
                       PRIM_STATE_SCREEN, 0);
    };
    // Thread 1: textured glows added over the tiles, and a diagonal line.
    const PrimTextureSet glow{{nullptr, spot->deviceTexture()}, {}, {}};
    scripts[1]->script = [glow](cTrans& t) {
        PrimBuilder& b = sPrim::sInstance->begin(t, PASS_SCREEN, 64 * 500);
        b.setTextures(glow);
        for (u32 i = 0; i < 5; ++i)
            b.sprite(30 + i * 55.0f, 105, 60, 60, 0xFFFFC040 - i * 0x00203000, primState(PRIM_QUAD, PRIM_BLEND_ADD), 0);
        PrimBuilder& lines = sPrim::sInstance->begin(t, PASS_SCREEN, 64 * 100);
        lines.line({0, 100, 0}, {319, 179, 0}, 0xFFFF3030, 0xFFFFFF30, PRIM_STATE_SCREEN, 0);
    };
    // Thread 2: camera-facing spots in a ring in the 3D view, and a world-space triangle fan.
    scripts[2]->script = [glow](cTrans& t) {
        PrimBuilder& b = sPrim::sInstance->begin(t, PASS_TRANSPARENT, 0);
        b.setTextures(glow);
        for (u32 i = 0; i < 12; ++i) {
            const f32 a = f32(i) * 0.5235988f;
            b.billboard({2.2f * std::cos(a), 0.9f + 0.9f * std::sin(a), -1.5f * std::sin(a)}, 0.45f, a,
                        0xFF40A0FF + (i << 16) * 12, primState(PRIM_QUAD, PRIM_BLEND_ADD), 0);
        }
        b.setTextures({});
        PrimVertex* fan = b.append(primState(PRIM_TRIANGLE_FAN), 0, 6);
        ASSERT_NE(fan, nullptr);
        fan[0] = {{0, 0.9f, 0}, 0xC0FFFFFF, {0, 0, 0, 0}, {0, 0, 0, 0}};
        for (u32 i = 0; i < 7; ++i) {
            const f32 a = f32(i) * 1.0471976f;
            fan[i + 1] = {{0.7f * std::cos(a), 0.9f + 0.7f * std::sin(a), 0}, 0x8020FF60 + i * 0x00300000, {0, 0, 0, 0},
                          {0, 0, 0, 0}};
        }
    };
    units->move();
    units->move();
    primtest::runFrames(*render, *prim, 3);
    EXPECT_EQ(render->recorderCount(), 3u);
    EXPECT_EQ(prim->mPrimNum, 6u + 9 + 5 + 1 + 12 + 1);
    EXPECT_EQ(prim->mDrawPrimitiveNum, 5u); // tiles, glows, lines, billboards, the fan

    const GoldenImage image = glrender::presentedImage(*render);
    ASSERT_EQ(image.width, kWidth);
    EXPECT_GOLDEN("prim_three_threads", image);

    units.reset();
    delete spot;
    prim.reset();
    built.reset();
    delete render;
}

} // namespace
