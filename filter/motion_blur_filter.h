#pragma once
// uMotionBlurFilter: the picture blurred along the way things moved during the frame.
//
// Each pixel's movement comes from the velocity image where a moving surface drew one
// (mStretchBlur, "Stretch Blur": scaled by mSBScale, at most mSBLimit pixels, from mSBDepthBias
// away on), else from the camera's own movement found through the depth image ("FullScene
// Blur", off with mDisableCamera: mFBScale, at most mFBLimit pixels, from mFBDepthBias away on).
// Nothing beyond mDepthLimit blurs. With "MotionBlurQuality" MEDIUM and HIGH the longest
// movement within mI2GLimite pixels spreads over its neighbours ("I2G Blur"), so a moving object
// blurs past its edge onto what lies behind it; depths closer than mI2GDepthBias count as one
// surface, and movement beyond mI2GDepthLimite does not spread. Limits are in pixels of a
// 1280-wide picture. The blur then gathers samples along the movement (filter/filter_quality.h).
#include "filter/filter.h"
#include "filter/filter_texture.h"

class uMotionBlurFilter : public uFilter {
    RK_CLASS(uMotionBlurFilter)

public:
    void addProperties(RkPropertyList& list) override;

    bool mStretchBlur = true;
    f32 mDepthLimit = 1000.0f;
    bool mDisableCamera = false;
    f32 mFBLimit = 24.0f;
    f32 mFBScale = 1.0f;
    f32 mFBDepthBias = 0.5f;
    f32 mSBLimit = 48.0f;
    f32 mSBScale = 1.0f;
    f32 mSBDepthBias = 0.0f;
    f32 mI2GLimite = 32.0f;
    f32 mI2GDepthBias = 0.3f;
    f32 mI2GDepthLimite = 1000.0f;

protected:
    u32 sceneImages() const override;
    void render(FilterDraw& draw) override;

private:
    FilterTexture mVelocity{FilterTexture::POOL, "uMotionBlurFilter", "Velocity"};
    FilterTexture mSpread{FilterTexture::POOL, "uMotionBlurFilter", "Spread"};
};
