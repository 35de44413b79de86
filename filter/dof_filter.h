#pragma once
// uDOFFilter: depth of field. The scene is reduced (to a half or a quarter of the render size by
// FilterQuality) with each pixel's circle of confusion, blurred there, and mixed back with the
// sharp scene by every pixel's blur.
//
// The blur grows from nothing at the focus distance mFocal: with mType 0 ("range") to its full
// size at mNear in front and mFar behind; with mType 1 ("lens") as a thin lens of mFocalLength
// at f-number mAperture would blur it, times mCoCScale plus mCoCBias. mNearBlurLimit and
// mFarBlurLimit (0..1) cap the blur in front and behind. mBlurSize is the largest blur's radius
// in pixels of a 1280-wide picture. mBlurType 0 gathers over a disc (shaped by the diaphragm
// texture mpDiaphragm when there is one), 1 a Gaussian; mBlurCount repeats the blur.
// mLowCoCScale weighs how far foreground blur spreads over what lies behind it; far blur fades
// towards mGradateColor (its alpha the amount). "GS DOF": mpDiaphragm, and mpTempAccTexture, the
// blurred image for the tools.
#include "filter/filter.h"
#include "filter/filter_texture.h"
#include "foundation/math_vector.h"

class rTexture;

class uDOFFilter : public uFilter {
    RK_CLASS(uDOFFilter)

public:
    enum : u32 { TYPE_RANGE, TYPE_LENS };
    enum : u32 { BLUR_DISC, BLUR_GAUSSIAN };

    ~uDOFFilter() override;
    void addProperties(RkPropertyList& list) override;

    u32 mType = TYPE_RANGE;
    u32 mBlurType = BLUR_DISC;
    f32 mBlurSize = 10.0f;
    RkVec4 mGradateColor{0, 0, 0, 0};
    u32 mBlurCount = 1;
    f32 mNearBlurLimit = 1.0f;
    f32 mFarBlurLimit = 1.0f;
    f32 mFocal = 4.0f;
    f32 mNear = 1.0f;
    f32 mFar = 12.0f;
    f32 mAperture = 2.8f;
    f32 mFocalLength = 0.05f;
    f32 mCoCScale = 30.0f;
    f32 mCoCBias = 0.0f;
    f32 mLowCoCScale = 1.0f;
    rTexture* mpDiaphragm = nullptr;

protected:
    u32 sceneImages() const override { return SCENE_IMAGE_DEPTH; }
    void render(FilterDraw& draw) override;

private:
    FilterTexture mSmall{FilterTexture::POOL, "uDOFFilter", "DOFTemp"};
    FilterTexture mSmall2{FilterTexture::POOL, "uDOFFilter", "DOFTemp2"};
    FilterTexture mAccumulate{FilterTexture::POOL, "uDOFFilter", "TempAcc"};
};
