/*
 * Blurs the frame and lays the result back over it. render() skips the effect when the mask is set
 * but unusable, or when either full-size pooled temporary is unavailable. Otherwise it copies the
 * frame and ping-pongs between the two temporaries: each repetition is a pass across into mTemp,
 * then a pass down into mTemp2. A final pass draws the last result onto the frame through mBlend,
 * tinted by mColor and optionally masked.
 */
#include "filter/blur_filter.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_data.h"
#include "filter/filter_quality.h"
#include "filter/filter_taps.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(uBlurFilter, uFilter)

uBlurFilter::uBlurFilter() = default;

// The destructor releases the mask texture reference the filter holds.
uBlurFilter::~uBlurFilter() { filterRelease(mpMaskTexture); }

void uBlurFilter::render(FilterDraw& draw)
{
    if (mpMaskTexture && !usable(mpMaskTexture->deviceTexture())) {
        skip("the mask texture");
        return;
    }
    const RdFormat format = draw.scene().color->format();
    cTrans::Texture* a = mTemp.getScaled(1.0f, format);
    cTrans::Texture* b = mTemp2.getScaled(1.0f, format);
    if (!a || !b) {
        skip("a blur image (the temporary texture pool is full)");
        return;
    }
    const u32 taps = filterQualityLevel().blurTaps;
    // The radius scales with the render width against 1280: the default 4 at a width of 1920 gives
    // 6. Non-finite values become 0, and the result is clamped to 0..64 before scaling.
    const f32 radius = std::clamp(std::isfinite(mBlurParam) ? mBlurParam : 0.0f, 0.0f, 64.0f) *
                       f32(draw.renderWidth()) / 1280.0f;
    cTrans::Texture* from = draw.copyFrame();
    draw.mapRegion();
    // Repetitions are clamped to 1..8, so 0 still blurs once.
    const u32 count = std::clamp(mBlurCount, 1u, 8u);
    for (u32 i = 0; i < count; ++i) {
        for (const bool across : {true, false}) {
            cTrans::Texture* to = across ? a : b;
            draw.toTexture(to);
            draw.use(FilterTechnique::GaussianBlur, 0);
            draw.sampler(FilterParam::Linear0, from);
            const f32 dx = across ? 1.0f / f32(from->mWidth) : 0.0f, dy = across ? 0.0f : 1.0f / f32(from->mHeight);
            FilterTaps t = FilterTaps::gaussian(taps, radius, dx, dy);
            // For a box blur, the Gaussian's tap offsets are kept and every weight is replaced by
            // 1/count, e.g. 0.2 each for 5 taps.
            if (mType == TYPE_BOX) {
                for (u32 k = 0; k < t.count; ++k)
                    for (f32& w : t.weights[k])
                        w = 1.0f / f32(t.count);
            }
            t.set(draw);
            draw.quad();
            // Each pass reads the previous one's output, so after the loop `from` is the last pass
            // down.
            from = to;
        }
    }
    draw.toFrame();
    draw.mapRegion();
    draw.blend(mBlend.word());
    draw.use(FilterTechnique::GaussianBlur, 1);
    draw.sampler(FilterParam::Linear0, from);
    if (mpMaskTexture)
        draw.sampler(FilterParam::Linear1, mpMaskTexture->deviceTexture());
    // Param1 is 1 only when a mask is bound, so the shader knows whether Linear1 holds one.
    draw.set(FilterParam::Param1, mpMaskTexture ? 1.0f : 0.0f);
    draw.set(FilterParam::Color0, &mColor.x, 1);
    draw.quad();
}

void uBlurFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    mBlend.addProperties(list, this);
    list.addGroup("Blur");
    list.add("mType", RK_PT_U32, &mType, this);
    list.add("mBlurCount", RK_PT_U32, &mBlurCount, this);
    list.add("mBlurParam", RK_PT_F32, &mBlurParam, this);
    list.add("mColor", RK_PT_FLOAT4, &mColor, this);
    list.addGroup("MaskTexture");
    rkAddResourceMember(list, "mpMaskTexture", &mpMaskTexture, this);
    list.addGroupEnd();
    list.addGroupEnd();
}
