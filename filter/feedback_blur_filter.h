#pragma once
// uFeedbackBlurFilter: each frame mixed with the picture before it, zoomed about mCenter (0..1
// over the viewport) by 1 - mBlurWidth starting from mBlurStart, so bright motion leaves trails
// that flow outwards (a negative width: inwards). mAlpha is how much of the old picture stays
// (where it is brighter); "mReset" starts again from the current frame. The old picture is the
// filter's own texture (mpTempTexture), kept from frame to frame.
#include "filter/filter.h"
#include "filter/filter_texture.h"

class uFeedbackBlurFilter : public uFilter {
    RK_CLASS(uFeedbackBlurFilter)

public:
    void addProperties(RkPropertyList& list) override;

    f32 mBlurStart = 1.0f;
    f32 mBlurWidth = 0.02f;
    f32 mCenter[2] = {0.5f, 0.5f};
    f32 mAlpha = 0.85f;
    bool mReset = true; // the first frame starts the trail

protected:
    void render(FilterDraw& draw) override;

private:
    FilterTexture mHistory{FilterTexture::OWN, "uFeedbackBlurFilter", "History"};
};
