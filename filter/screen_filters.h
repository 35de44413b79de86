#pragma once
// Filters that bend, mix or streak the frame as a picture (technique tLwFilterStandard).
//   uFishEyeFilter          the frame as through a wide lens: mCurvature > 0 bulges the middle
//                           (the corners stay), < 0 pinches it
//   uCrossFadeFilter        the frame mixed by mBlend (0..1) with another picture: the frame
//                           captured when mCapture was set (it is cleared again once taken), or
//                           mpTexture when there is no capture
//   uDirectionalGlowFilter  bright light streaked along mDirection (a screen direction) for
//                           mLength (part of the picture's width): light above mGlowThreshold,
//                           compressed by mGlowOffset, tinted by mColor, mAlpha strong, added
//                           to the frame; mPos shifts where the streaks start (texture units)
#include "filter/filter.h"
#include "filter/filter_texture.h"
#include "foundation/math_vector.h"

class rTexture;

class uFishEyeFilter : public uFilter {
    RK_CLASS(uFishEyeFilter)

public:
    void addProperties(RkPropertyList& list) override;
    f32 mCurvature = 0.25f;

protected:
    void render(FilterDraw& draw) override;
};

class uCrossFadeFilter : public uFilter {
    RK_CLASS(uCrossFadeFilter)

public:
    ~uCrossFadeFilter() override;
    void addProperties(RkPropertyList& list) override;
    bool captured() const { return mCaptured; }

    bool mCapture = false;
    f32 mBlend = 0.0f;
    rTexture* mpTexture = nullptr;

protected:
    void render(FilterDraw& draw) override;

private:
    FilterTexture mCaptureImage{FilterTexture::OWN, "uCrossFadeFilter", "Capture"};
    bool mCaptured = false;
};

class uDirectionalGlowFilter : public uFilter {
    RK_CLASS(uDirectionalGlowFilter)

public:
    void addProperties(RkPropertyList& list) override;
    f32 mLength = 0.08f;
    f32 mPos[2] = {0.0f, 0.0f};
    f32 mDirection[2] = {0.0f, 1.0f};
    f32 mAlpha = 0.6f;
    f32 mGlowThreshold = 0.7f;
    f32 mGlowOffset = 0.5f;
    RkVec4 mColor{1.0f, 0.9f, 0.8f, 1.0f};

protected:
    void render(FilterDraw& draw) override;
};
