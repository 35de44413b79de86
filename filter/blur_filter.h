#pragma once
// uBlurFilter: the frame blurred and laid back over itself through the filter's blend. mType
// picks the blur (0 Gaussian, 1 box: even weights), mBlurCount how many times it is applied
// (each a pass across and one down), mBlurParam its radius in pixels of a 1280-wide picture.
// The blurred image is tinted by mColor, its alpha the strength, times the mask texture's red
// (white shows the blur) when one is set ("MaskTexture": mpMaskTexture, over the region).
// FilterQuality sets the taps per pass.
#include "filter/filter.h"
#include "filter/filter_texture.h"
#include "foundation/math_vector.h"

class rTexture;

class uBlurFilter : public uFilter {
    RK_CLASS(uBlurFilter)

public:
    enum : u32 { TYPE_GAUSSIAN, TYPE_BOX };

    uBlurFilter();
    ~uBlurFilter() override;
    void addProperties(RkPropertyList& list) override;

    FilterBlend mBlend;
    u32 mType = TYPE_GAUSSIAN;
    u32 mBlurCount = 1;
    f32 mBlurParam = 4.0f;
    RkVec4 mColor{1, 1, 1, 1};
    rTexture* mpMaskTexture = nullptr;

protected:
    void render(FilterDraw& draw) override;

private:
    FilterTexture mTemp{FilterTexture::POOL, "uBlurFilter", "BlurTemp"};
    FilterTexture mTemp2{FilterTexture::POOL, "uBlurFilter", "BlurTemp2"};
};
