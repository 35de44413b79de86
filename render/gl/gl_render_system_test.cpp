// The render system's frames on OpenGL without a display: cleared, copied through the screen
// techniques into the back buffer, and presented.
#include <gtest/gtest.h>

#include <vector>

#include "render/built_shaders_testing.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/textures/texture_host.h"

namespace {

struct BlankScreen : RenderViewports {
    u32 color = 0xFF000000;
    bool active(u32) const override { return false; }
    u32 scene(u32) const override { return 0; }
    void setup(u32, cTrans&) override {}
    bool screenRegion(u32, RdRect*) const override { return false; }
    u32 blankColor() const override { return color; }
};

TEST(GlRenderSystem, FramesAreClearedCopiedAndPresented)
{
    BuiltShaders built;
    built.make();
    sRender* render = glrender::makeRenderSystem();
    ASSERT_NE(render, nullptr);
    BlankScreen screen;
    screen.color = 0xFF3366CC;
    render->setViewports(&screen);
    glrender::runFrames(*render, 3);
    const GoldenImage image = glrender::presentedImage(*render);
    ASSERT_EQ(image.width, render->backBufferWidth());
    ASSERT_EQ(image.height, render->backBufferHeight());
    for (auto [x, y] : {std::pair{0u, 0u}, std::pair{image.width / 2, image.height / 2},
                        std::pair{image.width - 1, image.height - 1}}) {
        const u8* p = &image.rgba[(size_t(y) * image.width + x) * 4];
        // The frame passes a 10-bit colour surface on its way: within a level.
        EXPECT_NEAR(p[0], 0x33, 1) << x << "," << y;
        EXPECT_NEAR(p[1], 0x66, 1) << x << "," << y;
        EXPECT_NEAR(p[2], 0xCC, 1) << x << "," << y;
    }
    EXPECT_GT(render->renderFps(), 0.0f);
    delete render;
    built.reset();
}

TEST(GlRenderSystem, TheWarmUpMakesEveryPairOfTheShaderLogBeforeTheFirstFrame)
{
    BuiltShaders built;
    built.make();
    sRender* render = glrender::makeRenderSystem();
    ASSERT_NE(render, nullptr);
    // The build's shader log lists every variation of the screen and material techniques.
    ASSERT_GT(render->shaderLog().size(), 10u);
    EXPECT_TRUE(render->inStartupPreparation());
    int steps = 0;
    while (!render->startupStep() && steps < 10000)
        ++steps;
    EXPECT_EQ(render->warmup().finished(), render->warmup().total());
    EXPECT_EQ(render->warmup().skipped(), 0u); // every pair compiled and linked on this device
    const ShaderTechnique* clear = built.shaders->techniqueAt(built.shaders->screenClear());
    ASSERT_NE(clear, nullptr);
    EXPECT_NE(clear->vertexShaderAt(0).device, nullptr);
    EXPECT_NE(clear->pixelShaderAt(0).device, nullptr);
    // The frames draw with the shaders the warm-up made.
    BlankScreen screen;
    render->setViewports(&screen);
    glrender::runFrames(*render, 2);
    EXPECT_EQ(render->mPassProfile[PASS_SCREEN].mMesh, 2u);
    delete render;
    built.reset();
}

TEST(GlRenderSystem, ATextureOutlivingTheRenderSystemIsReleasedSafely)
{
    sRender* render = glrender::makeRenderSystem();
    ASSERT_NE(render, nullptr);
    RdTexture* texture = nullptr;
    rdOnTextureDevice(*TextureHost::current(), [&](RdDevice& device) {
        EXPECT_EQ(device.createTexture(4, 4, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &texture), RdResult::Ok);
    });
    ASSERT_NE(texture, nullptr);
    testing::internal::CaptureStderr();
    delete render;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("graphics objects are still held"), std::string::npos) << said;
    texture->release(); // into the device that was kept for it
}

} // namespace
