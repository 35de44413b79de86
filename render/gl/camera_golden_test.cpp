// The lit textured surface through two viewports of one frame: a free camera from the front in
// the left half, a motion camera between two keys of its cut in the lower right quarter, and the
// blank colour where no viewport is. The camera system sets every camera parameter the material
// reads; only the light comes from the test.
#include <gtest/gtest.h>

#include "render/camera_cut_bake.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/gl/lit_surface_testing.h"
#include "render/motion_camera.h"
#include "scene/unit_system.h"

namespace {

u32 pixel(const GoldenImage& image, u32 x, u32 y) // 0xRRGGBB
{
    const u8* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
}

::testing::AssertionResult near(u32 expected, u32 actual)
{
    for (u32 shift = 0; shift < 24; shift += 8)
        if (std::abs(int((expected >> shift) & 255) - int((actual >> shift) & 255)) > 1)
            return ::testing::AssertionFailure() << std::hex << "expected 0x" << expected << ", got 0x" << actual;
    return ::testing::AssertionSuccess();
}

TEST(CameraGolden, TheLitSurfaceThroughTwoViewportsFromTwoCameras)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make());
    sRender* render = stage.render;
    auto* units = new sUnit();
    auto* cameras = new sCamera();
    cameras->mBlankColor = 0xFF506070;
    tLitQuad* quad = stage.surface.quad();
    quad->mLights = true;
    ASSERT_TRUE(units->addUnit(quad, 2));

    auto* front = new uFreeCamera();
    front->mCameraPos = {0, 0, 3};
    front->mTargetPos = {0, 0, 0};
    ASSERT_TRUE(units->addUnit(front, 1));

    // A cut from the lower left to the upper right, rolling and closing in; played halfway.
    rCameraList::Cut cut;
    std::string error;
    ASSERT_TRUE(rkBakeCameraCut({{0, {-2.5f, -0.5f, 2.5f}, {0, 0, 0}, -10, 55, CameraEase::Linear},
                                 {10, {2.0f, 1.5f, 2.0f}, {0, 0.2f, 0}, 20, 40, CameraEase::Linear}},
                                0, cut, error))
        << error;
    rCameraList list;
    ASSERT_TRUE(list.setCuts({cut}));
    auto* moving = new uMotionCamera();
    moving->setCameraList(&list);
    moving->mFrame = 4.5f;
    moving->mSpeed = 0.0f;
    ASSERT_TRUE(units->addUnit(moving, 1));

    sCamera::Viewport& left = cameras->viewport(0);
    left.mActive = true;
    left.mMode = sCamera::Viewport::LAYOUT_LEFT;
    left.mClearColor = 0xFF203040;
    left.setCamera(front);
    sCamera::Viewport& corner = cameras->viewport(1);
    corner.mActive = true;
    corner.mSceneNo = 1;
    corner.mMode = sCamera::Viewport::LAYOUT_LOWER_RIGHT;
    corner.mClearColor = 0xFF402818;
    corner.setCamera(moving);

    for (int i = 0; i < 3; ++i) {
        render->beginFrame();
        units->move();
        cameras->move();
        render->move();
        render->endFrame();
    }
    EXPECT_EQ(render->mPassProfile[PASS_SOLID].mMesh, 2u); // the quad, once per viewport

    const GoldenImage image = glrender::presentedImage(*render);
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 180u);
    EXPECT_TRUE(near(0x203040, pixel(image, 2, 2)));     // the left viewport's clear
    EXPECT_TRUE(near(0x402818, pixel(image, 317, 177))); // the corner viewport's clear
    EXPECT_TRUE(near(0x506070, pixel(image, 240, 45)));  // no viewport: the blank colour
    // Each camera sees the surface at the middle of its viewport.
    EXPECT_FALSE(near(0x203040, pixel(image, 80, 90)));
    EXPECT_FALSE(near(0x402818, pixel(image, 240, 135)));
    EXPECT_GOLDEN("camera_two_viewports", image);

    delete units;
    delete cameras;
}

} // namespace
