// A textured, lit surface the way the program draws one: a unit applies a standard material
// (its technique from the built shader archive) into its recorder, the frame is sorted and
// replayed on the rendering thread, copied to the back buffer and presented on llvmpipe.
#include <gtest/gtest.h>

#include <cmath>

#include "render/gl/gl_render_system_testing.h"
#include "render/gl/lit_surface_testing.h"
#include "render/render_system.h"
#include "scene/unit_system.h"

namespace {

// A camera at (0, 0, 3) looking down -z, set by hand, and the test's light.
struct LitView : RenderViewports {
    bool active(u32 index) const override { return index == 0; }
    u32 scene(u32) const override { return 0; }
    u32 blankColor() const override { return 0xFF000000; }
    bool screenRegion(u32, RdRect* region) const override
    {
        *region = {0, 0, s32(sRender::sInstance->renderWidth()), s32(sRender::sInstance->renderHeight())};
        return true;
    }
    void setup(u32, cTrans& trans) override
    {
        const u32 width = sRender::sInstance->renderWidth(), height = sRender::sInstance->renderHeight();
        trans.setViewport({0, 0, width, height, 0.0f, 1.0f});
        if (trans.index() == 0) {
            trans.setPass(PASS_BEGIN);
            trans.recordTarget({});
            trans.recordClear(RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, 0xFF203040, 1.0f, 0);
        }
        // Rows of the column-vector matrices: the registers the shaders read.
        const f32 n = 0.1f, f = 100.0f, focal = 1.0f / std::tan(0.5f * 1.0471976f), aspect = f32(width) / f32(height);
        const f32 viewProj[16] = {focal / aspect, 0, 0, 0,                                //
                                  0, focal, 0, 0,                                          //
                                  0, 0, f / (n - f), f / (n - f) * -3.0f + n * f / (n - f), //
                                  0, 0, -1, 3};
        const f32 viewInverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1};
        setLitParameter(trans, "gLwViewProj", viewProj, 4);
        setLitParameter(trans, "gLwViewI", viewInverse, 4);
        setLitSurfaceLights(trans);
    }
};

TEST(MaterialGolden, ATexturedLitSurfaceThroughTheWholePipeline)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make());
    sRender* render = stage.render;
    LitView view;
    render->setViewports(&view);
    auto* units = new sUnit();
    ASSERT_TRUE(units->addUnit(stage.surface.quad(), 0));
    units->move();
    units->move();
    glrender::runFrames(*render, 3);
    EXPECT_EQ(render->mPassProfile[PASS_SOLID].mMesh, 1u);

    const GoldenImage image = glrender::presentedImage(*render);
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 180u);
    // The background is the viewport's clear; the quad's centre is lit and textured.
    const u8* corner = &image.rgba[0];
    EXPECT_NEAR(corner[0], 0x20, 1);
    EXPECT_NEAR(corner[2], 0x40, 1);
    const u8* centre = &image.rgba[(size_t(90) * 320 + 160) * 4];
    EXPECT_GT(int(centre[0]) + centre[1] + centre[2], 3 * 0x40);
    EXPECT_GOLDEN("material_lit_textured", image);
    delete units;
}

} // namespace
