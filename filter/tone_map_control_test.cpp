// The luminance measurement on llvmpipe: read back three frames after it was drawn, per
// viewport, adapted and published on the viewport; given back when the unit ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "filter/hdr_scene_testing.h"
#include "filter/tone_map_control.h"
#include "render/render_caps.h"
#include "render/render_system.h"

namespace {

// The luminance of a grey clear colour in a float frame.
f32 grey(u32 level) { return f32(level) / 255.0f; }

TEST(ToneMapControl, AMeasurementIsReadThreeFramesAfterItWasDrawn)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(160, 90, RENDER_HDR_HIGH, HdrScene::Empty));
    sCamera::Viewport& v = stage.cameras->viewport(0);
    v.mClearColor = 0xFF404040;
    auto* control = new uToneMapControl();
    ASSERT_TRUE(stage.units->addUnit(control, 3));
    stage.frames(8);
    ASSERT_NEAR(control->mAvgLuminance[0], grey(0x40), 1e-3f);

    // Frame K draws the brighter scene; the moves of K + 1 and K + 2 still read the old value,
    // the move of K + 3 the new one.
    v.mClearColor = 0xFF808080;
    stage.frames(1);
    for (int late = 1; late <= 2; ++late) {
        stage.frames(1);
        EXPECT_NEAR(control->mAvgLuminance[0], grey(0x40), 1e-3f) << late << " frames after";
    }
    stage.frames(1);
    EXPECT_NEAR(control->mAvgLuminance[0], grey(0x80), 1e-3f);
}

TEST(ToneMapControl, EachViewportIsMeasuredAndAdaptedOnItsOwn)
{
    HdrStage stage;
    ASSERT_TRUE(stage.make(160, 90, RENDER_HDR_MEDIUM, HdrScene::Empty));
    sCamera::Viewport& left = stage.cameras->viewport(0);
    left.mMode = sCamera::Viewport::LAYOUT_LEFT;
    left.mClearColor = 0xFF101010;
    sCamera::Viewport& right = stage.cameras->viewport(1);
    right.mActive = true;
    right.mSceneNo = 1;
    right.mMode = sCamera::Viewport::LAYOUT_RIGHT;
    right.mClearColor = 0xFFC0C0C0;
    right.setCamera(stage.camera);
    auto* control = new uToneMapControl();
    control->mBtSensitivity = control->mDkSensitivity = 1.0f;
    ASSERT_TRUE(stage.units->addUnit(control, 3));
    stage.frames(6);

    // In a MEDIUM frame a stored 1 stands for 8: the viewports' light is eight times its bytes.
    EXPECT_NEAR(control->mAvgLuminance[0], 8.0f * grey(0x10), 2e-2f);
    EXPECT_NEAR(control->mAvgLuminance[1], 8.0f * grey(0xC0), 2e-2f);
    const ToneMapExposure e = control->exposureSettings();
    for (u32 i = 0; i < 2; ++i) {
        const sCamera::Viewport& v = stage.cameras->viewport(i);
        EXPECT_EQ(v.mToneMapType, 1u);
        EXPECT_FLOAT_EQ(v.mToneMapRange, 8.0f);
        EXPECT_FLOAT_EQ(control->mCurLuminance[i], e.adapt(0.0f, control->mAvgLuminance[i], 1.0f));
        EXPECT_FLOAT_EQ(v.mToneMapFactor, e.factor(e.adjust(control->mCurLuminance[i])));
    }
    EXPECT_GT(stage.cameras->viewport(0).mToneMapFactor, stage.cameras->viewport(1).mToneMapFactor);
    // Viewports it does not serve keep no tone mapping.
    EXPECT_EQ(stage.cameras->viewport(4).mToneMapType, 0u);

    // Its end hands the viewports back untouched.
    control->kill();
    EXPECT_EQ(left.mToneMapType, 0u);
    EXPECT_FLOAT_EQ(right.mToneMapRange, 1.0f);
    EXPECT_FLOAT_EQ(right.mToneMapFactor, 1.0f);
}

TEST(ToneMapControl, AdaptsPerUnitOfTimeNotPerFrame)
{
    // Two controls see the same bright measurement, one moved at 30 frames a second, the other
    // at 90: each second they reach the same exposure.
    sCamera cameras;
    uToneMapControl slow, fast;
    for (uToneMapControl* c : {&slow, &fast}) {
        std::fill(std::begin(c->mAvgLuminance), std::end(c->mAvgLuminance), 12.0f);
        c->mBtSensitivity = 0.08f;
    }
    slow.mDeltaTime = 1.0f;
    fast.mDeltaTime = 1.0f / 3.0f;
    for (int second = 1; second <= 3; ++second) {
        for (int i = 0; i < 30; ++i)
            slow.move();
        for (int i = 0; i < 90; ++i)
            fast.move();
        EXPECT_NEAR(slow.mCurLuminance[0], fast.mCurLuminance[0], slow.mCurLuminance[0] * 1e-4f) << second << " s";
        EXPECT_NEAR(slow.mToneMapFactor[0], fast.mToneMapFactor[0], slow.mToneMapFactor[0] * 1e-4f) << second << " s";
        EXPECT_FLOAT_EQ(cameras.viewport(0).mToneMapFactor, fast.mToneMapFactor[0]); // the last one moved publishes
    }
    EXPECT_GT(slow.mCurLuminance[0], 11.0f); // and it did get there
}

} // namespace
