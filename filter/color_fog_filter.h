#pragma once
// uColorFogFilter: fog of mColor (alpha its strength) over the frame by each pixel's distance:
// mType 0 linear from mDepthStart to mDepthEnd through mEaseCurve, 1 exponential and 2 squared
// exponential by mDensity from mDepthStart on; with mHeightEnd above mHeightStart, only below
// mHeightStart in full, thinning out up to mHeightEnd. Laid over through the filter's blend.
#include "filter/filter.h"
#include "filter/volume_noise_filters.h"

class uColorFogFilter : public uFilter {
    RK_CLASS(uColorFogFilter)

public:
    enum : u32 { TYPE_LINEAR, TYPE_EXP, TYPE_EXP2 };
    void addProperties(RkPropertyList& list) override;

    FilterBlend mBlend;
    u32 mType = TYPE_LINEAR;
    RkVec4 mColor{0.45f, 0.5f, 0.6f, 1.0f};
    f32 mDepthStart = 5.0f;
    f32 mDepthEnd = 60.0f;
    FilterEaseCurve mEaseCurve{0.2f, 0.8f};
    f32 mDensity = 0.04f;
    f32 mHeightStart = 0.0f;
    f32 mHeightEnd = 0.0f;

protected:
    u32 sceneImages() const override { return SCENE_IMAGE_DEPTH; }
    void render(FilterDraw& draw) override;
};
