/*
 * Implements three screen filters. Each draws one quad of the Standard technique over a copy of
 * the frame and picks its effect by a shader variation: FishEye, CrossFade or Glow. The fish-eye
 * passes its clamped curvature. The cross-fade first resolves a capture of the frame into its own
 * texture when asked, then mixes the frame with that capture or with mpTexture. The directional
 * glow adds tapped streaks onto the frame with a one-plus-one blend, and sets the tap step from
 * the length, direction, aspect and the quality level's tap count.
 */
#include "filter/screen_filters.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_data.h"
#include "filter/filter_quality.h"
#include "foundation/property.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(uFishEyeFilter, uFilter)
RK_REGISTER_CLASS(uCrossFadeFilter, uFilter)
RK_REGISTER_CLASS(uDirectionalGlowFilter, uFilter)

namespace {

f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

bool useEffect(FilterDraw& draw, const char* effect)
{
    // False when the variation cannot be used, and the calling filter then draws nothing.
    return draw.use(FilterTechnique::Standard, 0, FilterDraw::variation(FilterTechnique::Standard, {effect}));
}

} // namespace

// ---- uFishEyeFilter

void uFishEyeFilter::render(FilterDraw& draw)
{
    cTrans::Texture* scene = draw.copyFrame();
    draw.toFrame();
    draw.mapRegion();
    if (!useEffect(draw, "FishEye"))
        return;
    draw.sampler(FilterParam::Linear0, scene);
    // Curvature is kept in -0.45..4; a non-finite value gives 0.
    draw.set(FilterParam::Param0, std::clamp(finiteOr(mCurvature, 0.0f), -0.45f, 4.0f));
    draw.quad();
}

void uFishEyeFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("FishEye");
    list.add("mCurvature", RK_PT_F32, &mCurvature, this);
    list.addGroupEnd();
}

// ---- uCrossFadeFilter

uCrossFadeFilter::~uCrossFadeFilter() { filterRelease(mpTexture); }

void uCrossFadeFilter::render(FilterDraw& draw)
{
    if (mCapture) {
        // The capture uses the scene colour's format at scale 1.
        cTrans::Texture* image = mCaptureImage.getScaled(1.0f, draw.scene().color->format());
        if (!image) {
            skip("the capture image");
            return;
        }
        draw.toFrame();
        // Resolves the scene region of the frame into the capture, with the same rectangle on both
        // sides. mCapture is cleared only after this is recorded, so a failed allocation tries
        // again next frame.
        draw.trans().recordResolve(image, &draw.scene().region, &draw.scene().region);
        mCapture = false;
        mCaptured = true;
    }
    // Once a capture is taken, it is used instead of mpTexture from then on; setting mCapture
    // again replaces it.
    cTrans::Texture* captured = mCaptured ? mCaptureImage.texture() : nullptr;
    RdTexture* picture = mpTexture ? mpTexture->deviceTexture() : nullptr;
    if (!captured && !usable(picture)) {
        skip("the picture to fade to (no capture, no mpTexture)");
        return;
    }
    cTrans::Texture* scene = draw.copyFrame();
    draw.toFrame();
    draw.mapRegion();
    if (!useEffect(draw, "CrossFade"))
        return;
    draw.sampler(FilterParam::Linear0, scene);
    if (captured)
        draw.sampler(FilterParam::Linear1, captured);
    else
        draw.sampler(FilterParam::Linear1, picture);
    // mBlend is clamped to 0..1, and a non-finite value gives 0.
    draw.set(FilterParam::Param0, std::clamp(finiteOr(mBlend, 0.0f), 0.0f, 1.0f));
    draw.quad();
}

void uCrossFadeFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.add("mCapture", RK_PT_BOOL, &mCapture, this);
    list.add("mBlend", RK_PT_F32, &mBlend, this);
    rkAddResourceMember(list, "mpTexture", &mpTexture, this);
}

// ---- uDirectionalGlowFilter

void uDirectionalGlowFilter::render(FilterDraw& draw)
{
    cTrans::Texture* scene = draw.copyFrame();
    draw.toFrame();
    draw.mapRegion();
    // Colour adds source and destination, each weighted 1; alpha takes the source times 0 plus the
    // destination, so the frame's alpha is kept.
    draw.blend(transBlendWord(RdBlend::One, RdBlendOp::Add, RdBlend::One, RdBlend::Zero, RdBlendOp::Add, RdBlend::One));
    if (!useEffect(draw, "Glow"))
        return;
    const u32 taps = filterQualityLevel().glowTaps;
    // A zero or nearly zero direction falls back to (0, 1).
    f32 dx = finiteOr(mDirection[0], 0.0f), dy = finiteOr(mDirection[1], 1.0f);
    const f32 length = std::hypot(dx, dy);
    dx = length > 1e-6f ? dx / length : 0.0f;
    dy = length > 1e-6f ? dy / length : 1.0f;
    // The whole streak spans mLength of the width; each tap a part of it, in texture units.
    const f32 reach = std::clamp(finiteOr(mLength, 0.0f), 0.0f, 1.0f) * f32(draw.scene().region.width()) /
                      f32(draw.renderWidth());
    const f32 aspect = f32(draw.renderWidth()) / f32(draw.renderHeight());
    draw.sampler(FilterParam::Linear0, scene);
    // The quad maps the scene region as fractions of the render size, shifted by mPos in texture
    // units.
    draw.mapRect(f32(draw.scene().region.left) / f32(draw.renderWidth()) + finiteOr(mPos[0], 0.0f),
                 f32(draw.scene().region.top) / f32(draw.renderHeight()) + finiteOr(mPos[1], 0.0f),
                 f32(draw.scene().region.width()) / f32(draw.renderWidth()),
                 f32(draw.scene().region.height()) / f32(draw.renderHeight()));
    // The threshold is floored at 0 and divided by the scene's range; offset and alpha are floored
    // at 0; w carries the tap count.
    draw.set(FilterParam::Param0, std::max(finiteOr(mGlowThreshold, 0.0f), 0.0f) / draw.scene().range,
             std::max(finiteOr(mGlowOffset, 0.0f), 0.0f), std::max(finiteOr(mAlpha, 0.0f), 0.0f), f32(taps));
    // Each tap covers reach / taps. The y step is scaled by width / height because reach is a
    // fraction of the width: at 16:9 a vertical tap moves 16/9 as far in texture units.
    draw.set(FilterParam::Param1, dx * reach / f32(taps), dy * reach * aspect / f32(taps), 0.0f, 0.0f);
    draw.set(FilterParam::Color0, &mColor.x, 1);
    draw.quad();
}

void uDirectionalGlowFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("Directional glow");
    list.add("mLength", RK_PT_F32, &mLength, this);
    list.add("mPos", RK_PT_FLOAT2, &mPos, this);
    list.add("mDirection", RK_PT_FLOAT2, &mDirection, this);
    list.add("mAlpha", RK_PT_F32, &mAlpha, this);
    list.add("mGlowThreshold", RK_PT_F32, &mGlowThreshold, this);
    list.add("mGlowOffset", RK_PT_F32, &mGlowOffset, this);
    list.add("mColor", RK_PT_FLOAT4, &mColor, this);
    list.addGroupEnd();
}
