// Pictures of the HDR test scene (bright emitters on a dark set) through tone mapping and glare
// on llvmpipe.
#include <gtest/gtest.h>

#include "filter/hdr_scene_testing.h"
#include "filter/tone_map_control.h"
#include "filter/tone_map_filter.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/render_caps.h"
#include "render/render_system.h"

namespace {

// A control that adapts at once, so a picture depends on the scene alone after the read-back.
uToneMapControl* instantControl()
{
    auto* control = new uToneMapControl();
    control->mBtSensitivity = control->mDkSensitivity = 1.0f;
    return control;
}

TEST(ToneMapGolden, ToneMappingOnly)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_HIGH));
    auto* filter = new uToneMapFilter();
    filter->mGlareType = 0;
    filter->applyGlareType();
    filter->setFlag(uToneMapFilter::FLAG_BLOOM | uToneMapFilter::FLAG_GHOST | uToneMapFilter::FLAG_STAR, false);
    ASSERT_TRUE(stage.units->addUnit(instantControl(), 3));
    ASSERT_TRUE(stage.units->addUnit(filter, 3));
    stage.frames(8);
    const GoldenImage image = glrender::presentedImage(*stage.render);
    EXPECT_GOLDEN("tone_map_only", image);
}

TEST(ToneMapGolden, WithStarAndGhostGlare)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(320, 180, RENDER_HDR_HIGH));
    auto* filter = new uToneMapFilter();
    filter->mGlareType = 4; // cross screen filter: bloom, ghosts and a four-pointed star
    filter->applyGlareType();
    ASSERT_TRUE(stage.units->addUnit(instantControl(), 3));
    ASSERT_TRUE(stage.units->addUnit(filter, 3));
    stage.frames(8);
    const GoldenImage image = glrender::presentedImage(*stage.render);
    EXPECT_GOLDEN("tone_map_star_ghost", image);
}

} // namespace
