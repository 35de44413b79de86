/*
 * Blends each frame with a zoomed copy of the previous output, which is kept in a texture the
 * filter owns. The frame is then resolved into that texture for the next frame. A newly made
 * history texture or a set mReset skips the blend for one frame, so the trail starts from the
 * current picture.
 */
#include "filter/feedback_blur_filter.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_texture_view.h"

RK_REGISTER_CLASS(uFeedbackBlurFilter, uFilter)

void uFeedbackBlurFilter::render(FilterDraw& draw)
{
    bool fresh = false;
    cTrans::Texture* history = mHistory.getScaled(1.0f, draw.scene().color->format(), &fresh);
    if (!history) {
        skip("the picture before");
        return;
    }
    // A fresh history texture holds nothing to blend, so only the resolve below runs.
    if (!fresh && !mReset) {
        cTrans::Texture* scene = draw.copyFrame();
        draw.toFrame();
        draw.mapRegion();
        if (draw.use(FilterTechnique::FeedbackBlur, 0)) {
            draw.sampler(FilterParam::Linear0, scene);
            draw.sampler(FilterParam::Linear1, history);
            // The zoom is mBlurStart - mBlurWidth, e.g. 1 - 0.02 = 0.98, clamped to 0.05..4. A
            // non-finite input gives 1, and a non-finite mAlpha gives 0.
            const f32 zoom = std::isfinite(mBlurStart) && std::isfinite(mBlurWidth) ? mBlurStart - mBlurWidth : 1.0f;
            draw.set(FilterParam::Param0, mCenter[0], mCenter[1], std::clamp(zoom, 0.05f, 4.0f),
                     std::isfinite(mAlpha) ? std::clamp(mAlpha, 0.0f, 1.0f) : 0.0f);
            draw.quad();
        }
    }
    mReset = false;
    // What the frame shows now is the next frame's picture before.
    draw.toFrame();
    draw.trans().recordResolve(history, &draw.scene().region, &draw.scene().region);
}

void uFeedbackBlurFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("Feedback Blur");
    list.add("mBlurStart", RK_PT_F32, &mBlurStart, this);
    list.add("mBlurWidth", RK_PT_F32, &mBlurWidth, this);
    list.add("mCenter", RK_PT_FLOAT2, &mCenter, this);
    list.add("mAlpha", RK_PT_F32, &mAlpha, this);
    list.add("mReset", RK_PT_BOOL, &mReset, this);
    filterAddTextureView<uFeedbackBlurFilter, &uFeedbackBlurFilter::mHistory>(list, "mpTempTexture", this);
    list.addGroupEnd();
}
