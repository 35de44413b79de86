#pragma once
// uLightScatteringFilter: daylight through air. Along each view ray, as far as the surface it
// meets (from the depth image), sunlight (mSunColor, alpha its strength, coming from mSunDir) is
// scattered towards the eye by air (mRaylieghScattering, per unit of distance: blue more than red,
// every way alike) and by haze (mMeiScattering: grey, mostly forwards by mMeiDirective, -1..1),
// while the surface's own light thins out over the same way. mBlendFactor mixes the result with
// the frame (0 none, 1 all). FilterQuality sets the steps of the integral.
#include "filter/filter.h"
#include "foundation/math_vector.h"

class uLightScatteringFilter : public uFilter {
    RK_CLASS(uLightScatteringFilter)

public:
    void addProperties(RkPropertyList& list) override;

    f32 mRaylieghScattering = 0.004f;
    f32 mMeiScattering = 0.002f;
    f32 mBlendFactor = 1.0f;
    f32 mMeiDirective = 0.76f;
    RkVec4 mSunColor{1.0f, 0.9f, 0.75f, 20.0f};
    RkVec3 mSunDir{0.3f, 0.4f, -0.85f};

protected:
    u32 sceneImages() const override { return SCENE_IMAGE_DEPTH; }
    void render(FilterDraw& draw) override;
};
