// The image plane on llvmpipe: a picture (or the stored frame) laid over the view where its
// position, scale and angle put it, through its blend; a missing picture skips it with one message.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "filter/hdr_scene_testing.h"
#include "filter/image_plane_filter.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/render_caps.h"
#include "render/textures/system_textures.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_system.h"

namespace {

u32 pixel(const GoldenImage& image, u32 x, u32 y)
{
    const u8* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
}

// Within two levels a channel: the frame's rounding, not a place or a blend.
::testing::AssertionResult nearColor(u32 actual, u32 expected)
{
    for (u32 shift : {0u, 8u, 16u}) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (a - e > 2 || e - a > 2)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " instead of 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* what;
    f32 pos[2], scale[2], angle;
    bool regionAdjust;
    u32 srcBlend, dstBlend;
    // Pixels of the 320 x 180 view that must be covered (the picture's colour) and uncovered.
    std::vector<std::pair<u32, u32>> inside, outside;
    u32 covered;
    bool restoreFrame = false;
};

TEST(ImagePlane, LaysThePictureWhereItsMembersPutIt)
{
    const Case cases[] = {
        // Half the view's height, square (its own shape), right of the centre: 90 x 90 about (240, 90).
        {"square, right", {0.5f, 0.0f}, {0.5f, 0.5f}, 0.0f, true, 5, 6, {{240, 90}, {200, 50}, {279, 129}},
         {{160, 90}, {240, 20}, {240, 160}, {300, 90}}, 0xFF2020},
        // Stretched over the whole view.
        {"whole view", {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, false, 5, 6, {{2, 2}, {317, 177}, {160, 90}}, {},
         0xFF2020},
        // A thin bar turned upright: tall instead of wide.
        {"turned", {0.0f, 0.0f}, {1.0f, 0.1f}, 90.0f, true, 5, 6, {{160, 20}, {160, 160}}, {{100, 90}, {220, 90}},
         0xFF2020},
        // Added to the grey frame (One, One).
        {"added", {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, false, 2, 2, {{160, 90}}, {}, 0xFF4040},
        // The stored frame instead of a picture (none stored yet: the store's fill), in place of the frame.
        {"stored frame", {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, false, 2, 1, {{160, 90}}, {}, 0x008000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HdrStage stage;
        ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_LOW, HdrScene::Empty));
        stage.cameras->viewport(0).mClearColor = 0xFF202020;
        auto* plane = new uImagePlaneFilter();
        plane->mpTexture = sResource::sInstance->get<rTexture>(systemTexturePath(SystemTexture::NullWhite));
        ASSERT_NE(plane->mpTexture, nullptr);
        plane->mColor = c.restoreFrame ? RkVec4{1, 1, 1, 1} : RkVec4{1.0f, 0.125f, 0.125f, 1.0f};
        plane->mRestoreFrame = c.restoreFrame;
        plane->mPos[0] = c.pos[0], plane->mPos[1] = c.pos[1];
        plane->mScale[0] = c.scale[0], plane->mScale[1] = c.scale[1];
        plane->mAngle = c.angle;
        plane->mRegionAdjust = c.regionAdjust;
        plane->mBlend.mSrcBlend = c.srcBlend;
        plane->mBlend.mDstBlend = c.dstBlend;
        ASSERT_TRUE(stage.units->addUnit(plane, 4));
        stage.frames(3);
        const GoldenImage image = glrender::presentedImage(*stage.render);
        ASSERT_EQ(image.width, 320u);
        for (auto [x, y] : c.inside)
            EXPECT_TRUE(nearColor(pixel(image, x, y), c.covered)) << x << ", " << y;
        for (auto [x, y] : c.outside)
            EXPECT_TRUE(nearColor(pixel(image, x, y), 0x202020u)) << x << ", " << y;
        EXPECT_EQ(plane->skippedCount(), 0u);
    }
}

TEST(ImagePlane, WithoutItsPictureItSkipsAndSaysSoOnce)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_LOW, HdrScene::Empty));
    auto* none = new uImagePlaneFilter(); // no picture
    ASSERT_TRUE(stage.units->addUnit(none, 4));
    ::testing::internal::CaptureStderr();
    stage.frames(3);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(none->skippedCount(), 3u);
    const std::string message = "uImagePlaneFilter: the picture (mpTexture) is missing or empty; the filter is skipped.\n";
    const size_t at = said.find(message);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(message, at + 1), std::string::npos) << said;
    const GoldenImage image = glrender::presentedImage(*stage.render);
    EXPECT_EQ(pixel(image, 160, 90), 0x000000u); // the clear colour only
}

} // namespace
