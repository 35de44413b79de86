// Pictures of the HDR test scene (bright emitters on a dark set) through tone mapping, glare,
// depth of field and motion blur on llvmpipe, and what "FilterQuality" LOW leaves out.
#include <gtest/gtest.h>

#include "filter/dof_filter.h"
#include "filter/hdr_scene_testing.h"
#include "filter/motion_blur_filter.h"
#include "filter/tone_map_control.h"
#include "filter/tone_map_filter.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/render_caps.h"
#include "render/render_system.h"
#include "render/shader_system.h"

namespace {

// Tone mapping that adapts at once (so a picture depends on the scene alone once the first
// measurement is read back), with the glare of `glareType` but no after-image.
uToneMapFilter* addToneMapping(HdrStage& stage, u32 glareType)
{
    auto* control = new uToneMapControl();
    control->mBtSensitivity = control->mDkSensitivity = 1.0f;
    auto* filter = new uToneMapFilter();
    filter->mGlareType = glareType;
    filter->applyGlareType();
    filter->setFlag(uToneMapFilter::FLAG_AFTER_IMAGE, false);
    EXPECT_TRUE(stage.units->addUnit(control, 3));
    EXPECT_TRUE(stage.units->addUnit(filter, 3));
    return filter;
}

GoldenImage picture(HdrStage& stage)
{
    stage.frames(8);
    return glrender::presentedImage(*stage.render);
}

TEST(FilterGolden, ToneMappingOnly)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_HIGH));
    uToneMapFilter* filter = addToneMapping(stage, 0);
    filter->setFlag(uToneMapFilter::FLAG_BLOOM | uToneMapFilter::FLAG_GHOST | uToneMapFilter::FLAG_STAR, false);
    EXPECT_GOLDEN("tone_map_only", picture(stage));
}

TEST(FilterGolden, ToneMappingWithBloom)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_HIGH));
    addToneMapping(stage, 2); // "Natural Bloom": bloom alone
    EXPECT_GOLDEN("tone_map_bloom", picture(stage));
}

TEST(FilterGolden, ToneMappingWithStarAndGhostGlare)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_HIGH));
    addToneMapping(stage, 4); // "Cross Screen Filter": bloom, ghosts and a tilted four-pointed star
    EXPECT_GOLDEN("tone_map_star_ghost", picture(stage));
}

TEST(FilterGolden, DepthOfField)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_HIGH));
    addToneMapping(stage, 0);
    auto* dof = new uDOFFilter(); // in linear light, before the tone mapping
    dof->mFocal = 4.7f;           // the crate
    dof->mNear = 1.5f;
    dof->mFar = 9.0f;
    ASSERT_TRUE(stage.units->addUnit(dof, 4));
    EXPECT_GOLDEN("depth_of_field", picture(stage));
    EXPECT_EQ(dof->skippedCount(), 0u);
}

TEST(FilterGolden, MotionBlurOfAMovingObject)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_HIGH, HdrScene::MovingSet));
    sShader::sInstance->setMotionBlurQuality(3);
    addToneMapping(stage, 0);
    auto* blur = new uMotionBlurFilter();
    ASSERT_TRUE(stage.units->addUnit(blur, 4));
    EXPECT_GOLDEN("motion_blur", picture(stage));
    EXPECT_EQ(blur->skippedCount(), 0u);
}

TEST(FilterGolden, LowFilterQualityDrawsLessGlare)
{
    u32 draws[2] = {};
    for (s32 quality : {0, 1}) {
        HdrStage stage;
        ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_HIGH));
        sShader::sInstance->setFilterQuality(quality);
        addToneMapping(stage, 4);
        const GoldenImage image = picture(stage);
        draws[quality] = stage.render->mPassProfile[PASS_FILTER].mMesh;
        if (quality == 0) {
            EXPECT_GOLDEN("tone_map_star_ghost_low", image);
        }
    }
    // Fewer bloom passes, shorter star lines and four ghosts instead of eight.
    EXPECT_LT(draws[0], draws[1]);
}

} // namespace
