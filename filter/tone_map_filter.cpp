/*
 * Draws the tone-mapped frame for each viewport, with optional glare. The exposure comes from a
 * manual luminance, from the factor uToneMapControl publishes on the viewport, or is 1. It is
 * limited, then averaged over the last mPerFrame draws of that viewport. When a glare stage shows,
 * render makes quarter-size images from bright passes of a frame copy: a separable bloom blur,
 * star rays drawn line by line, ghosts sampled through a mask, and an after-image that alternates
 * between two textures. A final ToneMap pass samples the scene, the display response texture and
 * those images. Glare type rows set scales and the star type, setStarType rebuilds the star lines,
 * and move turns mDeltaTime into seconds for the after-image decay.
 */
#include "filter/tone_map_filter.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_data.h"
#include "filter/filter_quality.h"
#include "filter/filter_taps.h"
#include "foundation/math_scalar.h"
#include "foundation/property.h"
#include "render/camera_viewport.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(uToneMapFilter, uFilter)

namespace {

// Degrees to radians: 90 * kDegrees is about 1.571.
constexpr f32 kDegrees = kRkPi / 180.0f;
// Blue shift: its strength, and the exposed luminance below which it sets in.
constexpr f32 kBlueShiftStrength = 0.7f;
constexpr f32 kBlueShiftStart = 0.3f;

// A colour of the spectrum from red (0) through green to violet (1), for the star's chromatic
// aberration.
void spectrum(f32 t, f32 (&out)[3])
{
    // h covers 0 to 4.8, four fifths of the hue circle, so the scale stops at violet rather than
    // returning to red. t = 0 gives (1, 0, 0), t = 0.5 gives (0, 1, 0.4), t = 1 gives (0.8, 0, 1).
    const f32 h = std::clamp(t, 0.0f, 1.0f) * 0.8f * 6.0f;
    out[0] = std::clamp(std::abs(h - 3.0f) - 1.0f, 0.0f, 1.0f);
    out[1] = std::clamp(2.0f - std::abs(h - 2.0f), 0.0f, 1.0f);
    out[2] = std::clamp(2.0f - std::abs(h - 4.0f), 0.0f, 1.0f);
}

// Replaces NaN and both infinities.
f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

// Glare sizes are set for a 1280-pixel-wide picture (320 texels of a quarter image); this keeps
// them the same part of the picture at any size.
f32 referenceScale(const cTrans::Texture& quarter) { return f32(quarter.mWidth) / 320.0f; }

} // namespace

uToneMapFilter::uToneMapFilter()
{
    mPass = LEVEL_FILTER;
    mPriority = 1;
    // The ghost set is loaded and the glare row applied first; the after-image flag is then
    // cleared, even if the row turned it on.
    loadGhostSet(kGhostSetB);
    applyGlareType();
    setFlag(FLAG_AFTER_IMAGE, false);
}

uToneMapFilter::~uToneMapFilter()
{
    filterRelease(mpGhostMask);
    filterRelease(mpResponse);
}

void uToneMapFilter::loadTextures()
{
    // Only missing textures are loaded, so repeated init calls do not load them again.
    if (!mpGhostMask)
        mpGhostMask = filterDataTexture(kGhostMaskPath);
    if (!mpResponse)
        mpResponse = filterDataTexture(kToneMapResponsePath);
}

// A glare type past the table uses its last row, as in applyGlareType.
f32 uToneMapFilter::glareStrength() const { return kGlareTypeRows[std::min(mGlareType, kGlareTypes - 1)].glare; }

void uToneMapFilter::applyGlareType()
{
    const GlareTypeRow& r = kGlareTypeRows[std::min(mGlareType, kGlareTypes - 1)];
    mBloomScale = r.bloom;
    mGhostScale = r.ghost;
    mGhostDistortion = r.ghostDistortion;
    mStarScale = r.star;
    setStarType(r.starType);
    mStarInclination = r.starInclinationDegrees * kDegrees;
    mChromaticAberration = r.chromaticAberration;
    mAfterImageSensitivity = r.afterImageSensitivity;
    mAfterImageRatio = r.afterImageRatio;
    mAfterImageStrength = r.afterImageStrength;
    // Flags are only ever switched on here: a row with zero bloom leaves an earlier FLAG_BLOOM on,
    // but render then draws no bloom because mBloomScale * strength is 0.
    if (r.bloom != 0.0f)
        setFlag(FLAG_BLOOM, true);
    if (r.ghost != 0.0f)
        setFlag(FLAG_GHOST, true);
    if (r.star != 0.0f)
        setFlag(FLAG_STAR, true);
    if (r.afterImageStrength != 0.0f)
        setFlag(FLAG_AFTER_IMAGE, true);
}

void uToneMapFilter::setStarType(u32 type)
{
    mStarType = std::min(type, kStarTypes - 1);
    const StarTypeRow& row = kStarTypeRows[mStarType];
    // Lines beyond the table's count keep their old values but are never drawn, because every loop
    // stops at mStarLineCount.
    mStarLineCount = std::min(row.lines, kMaxStarLines);
    for (u32 i = 0; i < mStarLineCount; ++i) {
        StarLine& line = mStarLines[i];
        line.passes = row.passes;
        line.length = row.length;
        // Every other line fades with the second attenuation: long and short rays in turn.
        line.attenuation = (i & 1) ? row.secondAttenuation : row.attenuation;
        // Evenly spaced: four lines get 0, 90, 180 and 270 degrees.
        line.angle = f32(i) * 360.0f / f32(mStarLineCount) * kDegrees;
    }
}

const uToneMapFilter::StarLine* uToneMapFilter::starLines(u32* count) const
{
    *count = mStarLineCount;
    return mStarLines;
}

void uToneMapFilter::loadGhostSet(const GhostEntry (&set)[kGhosts])
{
    for (u32 i = 0; i < kGhosts; ++i) {
        mGhostScaling[i] = set[i].scaling;
        mGhostColors[i] = {set[i].color[0], set[i].color[1], set[i].color[2], set[i].color[3]};
    }
}

f32 uToneMapFilter::exposure(f32 toneMapFactor, bool viewportToneMapped) const
{
    f32 e = 1.0f;
    // Manual exposure wins. A luminance of 0 is floored at 1e-4, which gives mMiddleGray * 1e4
    // before the limits apply.
    if (flag(FLAG_MANUAL))
        e = mMiddleGray / std::max(finiteOr(mManualLuminance, 1.0f), 1e-4f);
    else if (flag(FLAG_LOG_LUMINANCE) && viewportToneMapped)
        e = mMiddleGray * finiteOr(toneMapFactor, 1.0f);
    // The minimum is at least 0 and the maximum at least the minimum; a non-finite maximum
    // collapses the range onto the minimum.
    const f32 low = std::max(finiteOr(mMinLimit, 0.0f), 0.0f);
    const f32 high = std::max(finiteOr(mMaxLimit, low), low);
    return std::clamp(finiteOr(e, 1.0f), low, high);
}

f32 uToneMapFilter::smoothedExposure(u32 viewport, f32 exposure)
{
    // Averages over n newest entries, with n between 1 and kMaxAverage; indices wrap to eight
    // slots through `& 7`.
    const u32 n = std::clamp(mPerFrame, 1u, kMaxAverage);
    f32* history = mExposureHistory[viewport & 7];
    u32& count = mExposureCount[viewport & 7];
    // Newest first.
    std::copy_backward(history, history + kMaxAverage - 1, history + kMaxAverage);
    history[0] = exposure;
    count = std::min(count + 1, kMaxAverage);
    // Only entries actually recorded are averaged: the first call returns its own exposure, and
    // with mPerFrame 3 the second returns the mean of two.
    const u32 used = std::min(count, n);
    f32 sum = 0.0f;
    for (u32 i = 0; i < used; ++i)
        sum += history[i];
    return sum / f32(used);
}

f32 uToneMapFilter::starAngleOffset(const CameraViewport* viewport) const
{
    const StarTypeRow& row = kStarTypeRows[mStarType];
    f32 angle = finiteOr(mStarInclination, 0.0f) + row.inclinationDegrees * kDegrees;
    // Without a viewport, only the fixed inclinations apply.
    if (!viewport)
        return angle;
    const RkMatrix44& v = viewport->view();
    if (mStarType == kStarTypes - 1) {
        // One ray along the infinite light's direction as the camera sees it (texture y runs down).
        const f32 x = mInfiniteDir.x * v.m[0][0] + mInfiniteDir.y * v.m[1][0] + mInfiniteDir.z * v.m[2][0];
        const f32 y = mInfiniteDir.x * v.m[0][1] + mInfiniteDir.y * v.m[1][1] + mInfiniteDir.z * v.m[2][1];
        // A light along the view axis projects to zero length and keeps the base angle.
        if (std::isfinite(x) && std::isfinite(y) && (x != 0.0f || y != 0.0f))
            angle += std::atan2(-y, x);
    } else if (row.rotation) {
        // The star turns as the camera turns about the vertical, half as fast.
        const f32 forwardX = -v.m[0][2], forwardZ = -v.m[2][2];
        if (std::isfinite(forwardX) && std::isfinite(forwardZ))
            angle += 0.5f * std::atan2(forwardX, -forwardZ);
    }
    return angle;
}

void uToneMapFilter::init()
{
    uFilter::init();
    loadTextures();
}

void uToneMapFilter::move()
{
    uFilter::move();
    // Nominal 30ths of a second to seconds: one nominal frame (1) is 1/30 s. A non-finite or
    // non-positive step gives 0.
    mFrameSeconds = std::isfinite(mDeltaTime) && mDeltaTime > 0.0f ? mDeltaTime / 30.0f : 0.0f;
}

// ---- recording

bool uToneMapFilter::brightPass(FilterDraw& draw, cTrans::Texture* scene, cTrans::Texture* target, f32 scale,
                                f32 threshold, f32 offset, f32 luminanceThreshold)
{
    // Reduces the frame copy into a quarter-size target, keeping only what passes the thresholds;
    // scale is either the raw range or range times exposure. Returns false without drawing when
    // the technique is unavailable.
    draw.toTexture(target);
    draw.mapRegion();
    if (!draw.use(FilterTechnique::ToneMapSub, 0))
        return false;
    draw.sampler(FilterParam::Linear0, scene);
    FilterTaps::box4x4(1.0f / f32(scene->mWidth), 1.0f / f32(scene->mHeight)).set(draw);
    // Negative or non-finite thresholds and offsets become 0.
    draw.set(FilterParam::Param0, scale, 0.0f, 0.0f, std::max(finiteOr(luminanceThreshold, 0.0f), 0.0f));
    draw.setFloat(FilterParam::BrightPassThreshold, std::max(finiteOr(threshold, 0.0f), 0.0f));
    draw.setFloat(FilterParam::BrightPassOffset, std::max(finiteOr(offset, 0.0f), 0.0f));
    return draw.quad();
}

void uToneMapFilter::blurBloom(FilterDraw& draw, cTrans::Texture* image, cTrans::Texture* scratch)
{
    const FilterQualityLevel& q = filterQualityLevel();
    const f32 tw = 1.0f / f32(image->mWidth), th = 1.0f / f32(image->mHeight);
    // The default dispersion of 2 gives a radius of 3 texels at the reference size, doubled on
    // each pass: 3 then 6 for two passes.
    f32 radius = std::clamp(finiteOr(mBloomDispersion, 2.0f), 0.0f, 16.0f) * 1.5f * referenceScale(*image);
    draw.mapRegion();
    // Separable: the horizontal blur goes into scratch, the vertical one back into image, so image
    // ends with the result.
    for (u32 pass = 0; pass < q.glareBloomPasses; ++pass, radius *= 2.0f) {
        draw.toTexture(scratch);
        draw.use(FilterTechnique::ToneMapSub, 1);
        draw.sampler(FilterParam::Linear0, image);
        FilterTaps::gaussian(q.glareBloomTaps, radius, tw, 0.0f).set(draw);
        draw.quad();
        draw.toTexture(image);
        draw.use(FilterTechnique::ToneMapSub, 1);
        draw.sampler(FilterParam::Linear0, scratch);
        FilterTaps::gaussian(q.glareBloomTaps, radius, 0.0f, th).set(draw);
        draw.quad();
    }
}

void uToneMapFilter::drawStar(FilterDraw& draw, cTrans::Texture* source, cTrans::Texture* star, cTrans::Texture* a,
                              cTrans::Texture* b, f32 angleOffset)
{
    const FilterQualityLevel& q = filterQualityLevel();
    const f32 tw = 1.0f / f32(source->mWidth), th = 1.0f / f32(source->mHeight);
    // At least 2 taps, so the taps - 1 divisions below are never by zero.
    const u32 taps = std::clamp(q.glareStarTaps, 2u, FilterTaps::kMax);
    const f32 length = std::clamp(finiteOr(mStarLength, 1.0f), 0.0f, 8.0f);
    const f32 chroma = std::clamp(finiteOr(mChromaticAberration, 0.0f), 0.0f, 4.0f);
    draw.mapRegion();
    draw.toTexture(star);
    // Cleared first, because each line's last pass adds into star.
    draw.clear(0x00000000);
    for (u32 l = 0; l < mStarLineCount; ++l) {
        const StarLine& line = mStarLines[l];
        const u32 passes = std::clamp(std::min(line.passes, q.glareStarPasses), 1u, 3u);
        const f32 angle = line.angle + angleOffset;
        const f32 dx = std::cos(angle) * tw, dy = std::sin(angle) * th;
        cTrans::Texture* from = source;
        for (u32 p = 0; p < passes; ++p) {
            const bool last = p + 1 == passes;
            // Each pass reaches `taps` times farther than the one before.
            // In texels of a 1280-wide picture's quarter image; fewer passes take longer steps.
            const f32 reach = line.length * length * std::pow(f32(taps), f32(p)) * (q.glareStarPasses < 3 ? 2.0f : 1.0f);
            const f32 step = reach * referenceScale(*source);
            FilterTaps t;
            for (u32 k = 0; k < taps; ++k) {
                // attenuation raised to reach * k: 0.9 with reach 1 at k = 3 gives 0.729.
                const f32 fade = std::pow(std::clamp(line.attenuation, 0.0f, 1.0f), reach * f32(k));
                if (last && chroma > 0.0f) {
                    // The far end of the ray spreads into the spectrum.
                    f32 c[3];
                    spectrum(f32(k) / f32(taps - 1), c);
                    // The spectrum share grows from 0 at the centre tap to chroma at the far end,
                    // capped at 1.
                    const f32 mix = std::min(chroma * f32(k) / f32(taps - 1), 1.0f);
                    t.add(f32(k) * step * dx, f32(k) * step * dy, fade * (1.0f - mix + mix * c[0]),
                          fade * (1.0f - mix + mix * c[1]), fade * (1.0f - mix + mix * c[2]), fade);
                } else {
                    t.add(f32(k) * step * dx, f32(k) * step * dy, fade);
                }
            }
            t.normalise();
            // Pass 0 reads source and writes a, pass 1 reads a and writes b, and the last pass
            // reads the previous target. No draw reads its own target.
            cTrans::Texture* to = last ? star : (p == 0 ? a : b);
            draw.toTexture(to);
            // The last pass adds into star, so all lines accumulate.
            draw.blend(last ? transBlendWord(RdBlend::One, RdBlendOp::Add, RdBlend::One, RdBlend::One, RdBlendOp::Add,
                                             RdBlend::One)
                            : BLEND_DEFAULT);
            draw.use(FilterTechnique::ToneMapSub, 1);
            draw.sampler(FilterParam::Linear0, from);
            t.set(draw);
            draw.quad();
            from = to;
        }
    }
    // Restores the default blend for later draws.
    draw.blend(BLEND_DEFAULT);
}

void uToneMapFilter::drawGhosts(FilterDraw& draw, cTrans::Texture* source, cTrans::Texture* ghost)
{
    const FilterQualityLevel& q = filterQualityLevel();
    // The number of ghosts comes from the quality level, up to kGhosts.
    const u32 count = std::min(q.glareGhosts, kGhosts);
    f32 scales[kGhosts][4] = {}, colors[kGhosts][4] = {};
    // With fewer ghosts, the ones nearest the centre's size (the most visible) are kept.
    u32 order[kGhosts];
    for (u32 i = 0; i < kGhosts; ++i)
        order[i] = i;
    // Ghosts are ordered by how far |scaling| is from 1; ties keep table order. Scalings -1, 0.5
    // and 2 give distances 0, 0.5 and 1.
    std::stable_sort(order, order + kGhosts, [this](u32 a, u32 b) {
        return std::abs(std::abs(mGhostScaling[a]) - 1.0f) < std::abs(std::abs(mGhostScaling[b]) - 1.0f);
    });
    for (u32 i = 0; i < count; ++i) {
        const u32 g = order[i];
        scales[i][0] = finiteOr(mGhostScaling[g], 0.0f);
        colors[i][0] = mGhostColors[g].x;
        colors[i][1] = mGhostColors[g].y;
        colors[i][2] = mGhostColors[g].z;
        // Alpha is divided by the count and doubled, so the total stays the same at any count: 4
        // ghosts give w / 2.
        colors[i][3] = mGhostColors[g].w / f32(count) * 2.0f;
    }
    draw.toTexture(ghost);
    draw.mapRegion();
    draw.use(FilterTechnique::ToneMapSub, 2);
    draw.sampler(FilterParam::Linear0, source);
    draw.sampler(FilterParam::Linear1, mpGhostMask->deviceTexture());
    draw.set(FilterParam::SampleScales, &scales[0][0], count);
    draw.set(FilterParam::SampleWeights, &colors[0][0], count);
    // Distortion is kept in [-0.5, 0.5]; the count goes in y.
    draw.set(FilterParam::Param0, std::clamp(finiteOr(mGhostDistortion, 0.0f), -0.5f, 0.5f), f32(count), 0.0f, 0.0f);
    draw.quad();
}

void uToneMapFilter::drawAfterImage(FilterDraw& draw, cTrans::Texture* bright)
{
    bool fresh[2] = {false, false};
    cTrans::Texture* images[2] = {mAfterImage[0].getScaled(0.25f, RdFormat::A8R8G8B8, &fresh[0]),
                                  mAfterImage[1].getScaled(0.25f, RdFormat::A8R8G8B8, &fresh[1])};
    if (!images[0] || !images[1])
        return;
    // Both images are cleared when either is newly taken from the pool, or when a clear was asked
    // for.
    if (fresh[0] || fresh[1] || mAfterImageFresh || mClearAverage) {
        for (cTrans::Texture* image : images) {
            draw.toWholeTexture(image);
            draw.clear(0x00000000);
        }
        mAfterImageFresh = mClearAverage = false;
    }
    // Picked by the parity of mAfterImageTurn, which render advances after the final pass, so this
    // frame's `now` is the next frame's `before`.
    cTrans::Texture* before = images[mAfterImageTurn & 1];
    cTrans::Texture* now = images[(mAfterImageTurn + 1) & 1];
    const f32 ratio = std::clamp(finiteOr(mAfterImageRatio, 0.0f), 0.0f, 1.0f);
    // ratio is the share kept after mElapsedTime seconds at any frame rate. With ratio 0.5, 1 s
    // and 1/30 s frames, each frame keeps 0.5^(1/30), about 0.977. A non-positive or NaN time
    // keeps nothing.
    const f32 keep = mElapsedTime > 0.0f ? std::pow(ratio, mFrameSeconds / mElapsedTime) : 0.0f;
    draw.toTexture(now);
    draw.mapRegion();
    draw.use(FilterTechnique::ToneMapSub, 3);
    draw.sampler(FilterParam::Linear0, bright);
    draw.sampler(FilterParam::Linear1, before);
    draw.set(FilterParam::Param0, std::max(finiteOr(mAfterImageSensitivity, 0.0f), 0.0f), keep, 0.0f, 0.0f);
    draw.setFloat(FilterParam::ElapsedTime, mFrameSeconds);
    draw.quad();
}

void uToneMapFilter::clearAll(FilterDraw& draw)
{
    // Only images that currently hold a texture are cleared.
    for (FilterTexture* t : {&mGlareTemp, &mGlareTemp2, &mBloom, &mStar, &mGhost, &mAfterImage[0], &mAfterImage[1]})
        if (t->texture()) {
            draw.toWholeTexture(t->texture());
            draw.clear(mClearColor);
        }
}

void uToneMapFilter::render(FilterDraw& draw)
{
    if (!mpResponse || !usable(mpResponse->deviceTexture())) {
        skip("the display response (system\\filter\\ToneMapResponse)");
        return;
    }
    const CameraViewport* viewport = viewportOf(draw);
    const bool mapped = viewport && viewport->mToneMapType != 0;
    // Each render pushes one history entry for the viewport being drawn.
    const f32 e = smoothedExposure(draw.scene().viewport, exposure(mapped ? viewport->mToneMapFactor : 1.0f, mapped));
    const f32 range = draw.scene().range;
    cTrans::Texture* scene = draw.copyFrame();
    const f32 strength = glareStrength();

    // Glare stages that show: switched on, with some strength.
    const bool bloom = flag(FLAG_BLOOM) && mBloomScale * strength > 0.0f;
    const bool star = flag(FLAG_STAR) && mStarScale * strength > 0.0f && mStarLineCount > 0;
    const bool ghost = flag(FLAG_GHOST) && mGhostScale * strength > 0.0f;
    // The mask is required only when the ghost stage shows.
    if (ghost && (!mpGhostMask || !usable(mpGhostMask->deviceTexture()))) {
        skip("the ghost mask (system\\filter\\GhostMask)");
        return;
    }
    const bool afterImage = flag(FLAG_AFTER_IMAGE) && mAfterImageStrength > 0.0f;
    const bool glare = bloom || star || ghost || afterImage;
    cTrans::Texture *temp = nullptr, *temp2 = nullptr, *bloomImage = nullptr, *starImage = nullptr,
                    *ghostImage = nullptr;
    // All five images are taken whenever any stage shows, because the final pass samples all of
    // them.
    if (glare) {
        const RdFormat f = RdFormat::A8R8G8B8;
        temp = mGlareTemp.getScaled(0.25f, f);
        temp2 = mGlareTemp2.getScaled(0.25f, f);
        bloomImage = mBloom.getScaled(0.25f, f);
        starImage = mStar.getScaled(0.25f, f);
        ghostImage = mGhost.getScaled(0.25f, f);
        if (!temp || !temp2 || !bloomImage || !starImage || !ghostImage) {
            skip("a glare image (the temporary texture pool is full)");
            return;
        }
        // The clear request is consumed only on a frame with glare; otherwise it stays pending.
        if (mClearAll) {
            clearAll(draw);
            mClearAll = false;
        }
    }
    const f32 exposed = range * e;
    if (bloom) {
        // The tone-map flag decides whether the bright pass sees the exposed image or only the
        // range-scaled one.
        brightPass(draw, scene, bloomImage, flag(FLAG_BLOOM_TONE_MAP) ? exposed : range, mBloomThreshold, mBloomOffset,
                   mBloomLuminanceThreshold);
        blurBloom(draw, bloomImage, temp);
    }
    if (star) {
        brightPass(draw, scene, temp2, flag(FLAG_STAR_TONE_MAP) ? exposed : range, mStarThreshold, mStarOffset,
                   mStarLuminanceThreshold);
        // ghostImage is only scratch for the star here; the ghost stage later writes it again, and
        // with ghosts off its weight in the final pass is 0.
        drawStar(draw, temp2, starImage, temp, ghostImage, starAngleOffset(viewport));
    }
    if (ghost) {
        brightPass(draw, scene, temp, flag(FLAG_GHOST_TONE_MAP) ? exposed : range, mGhostThreshold, mGhostOffset,
                   mGhostLuminanceThreshold);
        // A ghost is an out-of-focus image of the light: soft, never the light's own outline.
        const f32 radius = 3.0f * referenceScale(*temp);
        draw.mapRegion();
        // Horizontal from temp into temp2, then vertical back into temp, which drawGhosts then
        // reads.
        for (const bool across : {true, false}) {
            draw.toTexture(across ? temp2 : temp);
            draw.use(FilterTechnique::ToneMapSub, 1);
            draw.sampler(FilterParam::Linear0, across ? temp : temp2);
            FilterTaps::gaussian(7, radius, across ? 1.0f / f32(temp->mWidth) : 0.0f,
                                 across ? 0.0f : 1.0f / f32(temp->mHeight))
                .set(draw);
            draw.quad();
        }
        drawGhosts(draw, temp, ghostImage);
    }
    if (afterImage) {
        // The after-image uses the bloom thresholds and always sees the exposed image.
        brightPass(draw, scene, temp2, exposed, mBloomThreshold, mBloomOffset, mBloomLuminanceThreshold);
        drawAfterImage(draw, temp2);
    }

    // The tone-mapped scene with its glare, into the frame.
    const bool toneMapping = flag(FLAG_TONE_MAPPING);
    const u32 variation = FilterDraw::variation(
        FilterTechnique::ToneMap, {glare ? "On" : "Off", flag(FLAG_BLUE_SHIFT) && toneMapping ? "Shift" : "Plain",
                                   toneMapping ? "Reinhard" : "Linear"});
    draw.toFrame();
    draw.mapRegion();
    // When the technique is unavailable nothing is drawn and mAfterImageTurn does not advance.
    if (!draw.use(FilterTechnique::ToneMap, 0, variation))
        return;
    draw.sampler(FilterParam::Linear0, scene);
    draw.sampler(FilterParam::Linear4, mpResponse->deviceTexture());
    const f32 white = std::max(finiteOr(mManualMaxLuminance, 0.0f), 1e-3f);
    // 1 / white² only with FLAG_MAX_LUMINANCE, for example 1/16 = 0.0625 for a white of 4,
    // otherwise 0.
    draw.set(FilterParam::Param0, e, flag(FLAG_MAX_LUMINANCE) ? 1.0f / (white * white) : 0.0f, range,
             toneMapping ? 1.0f : 0.0f);
    draw.setFloat(FilterParam::MiddleGray, mMiddleGray);
    draw.setFloat(FilterParam::MaxLuminance, white);
    if (glare) {
        // The same image drawAfterImage wrote this frame. Without one, temp is bound instead, and
        // its strength is 0.
        cTrans::Texture* after = mAfterImage[(mAfterImageTurn + 1) & 1].texture();
        draw.sampler(FilterParam::Linear1, bloomImage);
        draw.sampler(FilterParam::Linear2, starImage);
        draw.sampler(FilterParam::Linear3, ghostImage);
        draw.sampler(FilterParam::Linear5, after ? after : temp);
        draw.set(FilterParam::Param1, bloom ? mBloomScale * strength : 0.0f, star ? mStarScale * strength : 0.0f,
                 ghost ? mGhostScale * strength : 0.0f, afterImage && after ? mAfterImageStrength : 0.0f);
        // Each colour is multiplied by its own w.
        const f32 colors[3][4] = {
            {mBloomColor.x * mBloomColor.w, mBloomColor.y * mBloomColor.w, mBloomColor.z * mBloomColor.w, 1.0f},
            {mStarColor.x * mStarColor.w, mStarColor.y * mStarColor.w, mStarColor.z * mStarColor.w, 1.0f},
            {mGhostColor.x * mGhostColor.w, mGhostColor.y * mGhostColor.w, mGhostColor.z * mGhostColor.w, 1.0f}};
        draw.set(FilterParam::Color0, colors[0], 1);
        draw.set(FilterParam::Color1, colors[1], 1);
        draw.set(FilterParam::Color2, colors[2], 1);
    }
    if (flag(FLAG_BLUE_SHIFT)) {
        // The viewport's adapted luminance, exposed, when the whole picture shifts together.
        const f32 adapted = mapped && viewport->mToneMapFactor > 0.0f ? 1.0f / (0.18f * viewport->mToneMapFactor) : 1.0f;
        // Outside compatible mode, -1 is sent in place of the exposed adapted luminance.
        draw.set(FilterParam::Param2, kBlueShiftStrength, kBlueShiftStart, mCompatibleMode ? adapted * e : -1.0f, 0.0f);
    }
    draw.quad();
    // Advances only when the after-image stage ran.
    if (afterImage)
        ++mAfterImageTurn;
}

// ---- properties

namespace {

using F = uToneMapFilter;

// One accessor pair is made per flag bit.
template <u32 Bit> void getFlag(RkObject* o, void* out) { *static_cast<bool*>(out) = static_cast<F*>(o)->flag(Bit); }
template <u32 Bit> void setFlag(RkObject* o, const void* in) { static_cast<F*>(o)->setFlag(Bit, *static_cast<const bool*>(in)); }
template <u32 Bit> void addFlag(RkPropertyList& list, const char* name, F* owner)
{
    list.addAccessor(name, RK_PT_BOOL, 0, owner, &getFlag<Bit>, &setFlag<Bit>);
}

} // namespace

void uToneMapFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("ManualToneMapping");
    addFlag<FLAG_MANUAL>(list, "EnableManual", this);
    list.add("mManualLuminance", RK_PT_F32, &mManualLuminance, this);
    list.add("mManualMaxLuminance", RK_PT_F32, &mManualMaxLuminance, this);
    list.addGroupEnd();
    list.addGroup("ToneMapping");
    addFlag<FLAG_TONE_MAPPING>(list, "EnableToneMapping", this);
    list.addEvent("ClearAverage", this, [](RkObject* o) { static_cast<F*>(o)->mClearAverage = true; });
    list.add("mClearColor", RK_PT_COLOR, &mClearColor, this);
    addFlag<FLAG_LOG_LUMINANCE>(list, "EnableLogLuminance", this);
    addFlag<FLAG_MAX_LUMINANCE>(list, "EnableMaxLuminance", this);
    list.add("mPerFrame", RK_PT_U32, &mPerFrame, this);
    list.add("mElapsedTime", RK_PT_F32, &mElapsedTime, this);
    list.add("mMiddleGray", RK_PT_F32, &mMiddleGray, this);
    list.add("mMinLimit", RK_PT_F32, &mMinLimit, this);
    list.add("mMaxLimit", RK_PT_F32, &mMaxLimit, this);
    list.addGroupEnd();
    list.addGroup("GlareType");
    list.add("mGlareType", RK_PT_U32, &mGlareType, this);
    // Changing mGlareType alone changes only glareStrength; the scales, star type and flags follow
    // only when this event reapplies the row.
    list.addEvent("GlareTypeDefault", this, [](RkObject* o) { static_cast<F*>(o)->applyGlareType(); });
    addFlag<FLAG_BLOOM>(list, "EnableBloom", this);
    list.add("BloomScale", RK_PT_F32, &mBloomScale, this);
    addFlag<FLAG_GHOST>(list, "EnableGhost", this);
    list.add("GhostScale", RK_PT_F32, &mGhostScale, this);
    addFlag<FLAG_STAR>(list, "EnableStar", this);
    list.add("StarScale", RK_PT_F32, &mStarScale, this);
    // Set through setStarType, so the star lines are rebuilt and the type clamped.
    list.addAccessor("StarType", RK_PT_U32, 0, this, rkGetter<&F::starType>, rkSetter<&F::setStarType>);
    list.add("StarInclination", RK_PT_F32, &mStarInclination, this);
    list.add("ChromaticAberration", RK_PT_F32, &mChromaticAberration, this);
    list.addGroupEnd();
    list.addGroup("Bloom");
    addFlag<FLAG_BLOOM_TONE_MAP>(list, "BloomToneMap", this);
    list.add("mBloomLuminanceThreshold", RK_PT_F32, &mBloomLuminanceThreshold, this);
    list.add("mBloomThreshold", RK_PT_F32, &mBloomThreshold, this);
    list.add("mBloomOffset", RK_PT_F32, &mBloomOffset, this);
    list.add("mBloomColor", RK_PT_FLOAT4, &mBloomColor, this);
    list.add("mBloomDispersion", RK_PT_F32, &mBloomDispersion, this);
    list.addGroupEnd();
    list.addGroup("Ghost");
    addFlag<FLAG_GHOST_TONE_MAP>(list, "GhostToneMap", this);
    list.add("mGhostLuminanceThreshold", RK_PT_F32, &mGhostLuminanceThreshold, this);
    list.add("mGhostThreshold", RK_PT_F32, &mGhostThreshold, this);
    list.add("mGhostOffset", RK_PT_F32, &mGhostOffset, this);
    list.add("mGhostColor", RK_PT_FLOAT4, &mGhostColor, this);
    rkAddResourceMember(list, "mpGhostMask", &mpGhostMask, this);
    list.addGroup("GhostParam");
    list.addArray("GhostScaling", RK_PT_F32, 0, this, mGhostScaling, kGhosts);
    list.addArray("GhostColor", RK_PT_FLOAT4, 0, this, mGhostColors, kGhosts);
    list.addGroupEnd();
    list.addEvent("setDefaultA", this, [](RkObject* o) { static_cast<F*>(o)->loadGhostSet(kGhostSetA); });
    list.addEvent("setDefaultB", this, [](RkObject* o) { static_cast<F*>(o)->loadGhostSet(kGhostSetB); });
    list.addGroupEnd();
    list.addGroup("Star");
    addFlag<FLAG_STAR_TONE_MAP>(list, "StarToneMap", this);
    list.add("mStarLuminanceThreshold", RK_PT_F32, &mStarLuminanceThreshold, this);
    list.add("mStarThreshold", RK_PT_F32, &mStarThreshold, this);
    list.add("mStarOffset", RK_PT_F32, &mStarOffset, this);
    list.add("mStarColor", RK_PT_FLOAT4, &mStarColor, this);
    list.add("StarLength", RK_PT_F32, &mStarLength, this);
    list.add("mInfiniteDir", RK_PT_VECTOR3, &mInfiniteDir, this);
    list.addGroupEnd();
    list.addEvent("ClearAllRT", this, [](RkObject* o) { static_cast<F*>(o)->mClearAll = true; });
    list.addGroup("BlueShift");
    addFlag<FLAG_BLUE_SHIFT>(list, "BlueShift", this);
    list.add("mCompatibleMode", RK_PT_BOOL, &mCompatibleMode, this);
    list.addGroupEnd();
    list.addGroup("AfterImage");
    addFlag<FLAG_AFTER_IMAGE>(list, "EnableAfterImage", this);
    list.add("AfterImageSensitivity", RK_PT_F32, &mAfterImageSensitivity, this);
    list.add("AfterImageRatio", RK_PT_F32, &mAfterImageRatio, this);
    list.add("AfterImageStrength", RK_PT_F32, &mAfterImageStrength, this);
    list.add("GhostDistortion", RK_PT_F32, &mGhostDistortion, this);
    list.addGroupEnd();
}
