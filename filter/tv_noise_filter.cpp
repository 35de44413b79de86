/*
 * Distorts the frame like an old television: move() advances mTime, and render() copies the frame
 * and redraws it through the TVNoise technique in one quad, filling four parameter vectors from
 * the published members. Sizes given in pixels are scaled from a 720-line picture to the render
 * height, and any non-finite member is replaced by a fixed fallback before it reaches the shader.
 */
#include "filter/tv_noise_filter.h"

#include <cmath>

#include "foundation/property.h"

RK_REGISTER_CLASS(uTVNoiseFilter, uFilter)

namespace {

// NaN or infinity becomes the fallback; the fallbacks are not always the member defaults (scan
// lines fall back to 2, not 3).
f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

void uTVNoiseFilter::move()
{
    uFilter::move();
    // A non-finite or non-positive delta leaves the time unchanged; each step adds a thirtieth of
    // mDeltaTime, and fmod keeps mTime below 3600.
    if (std::isfinite(mDeltaTime) && mDeltaTime > 0.0f)
        mTime = std::fmod(mTime + mDeltaTime / 30.0f, 3600.0f);
}

void uTVNoiseFilter::render(FilterDraw& draw)
{
    cTrans::Texture* scene = draw.copyFrame();
    draw.toFrame();
    draw.mapRegion();
    if (!draw.use(FilterTechnique::TVNoise, 0))
        return;
    // At 1080 lines the scale is 1.5, so the default 3-pixel scan lines become 4.5 pixels.
    const f32 scale = f32(draw.renderHeight()) / 720.0f; // sizes in pixels of a 720-line picture
    draw.sampler(FilterParam::Linear0, scene);
    draw.set(FilterParam::Param0, finiteOr(mTime, 0.0f), finiteOr(mNoisePower, 0.0f), finiteOr(mNoiseSpeed, 0.0f),
             finiteOr(mNoiseSize, 1.0f) * scale);
    draw.set(FilterParam::Param1, finiteOr(mScanLineSize, 2.0f) * scale, finiteOr(mScanLineAlpha, 0.0f),
             finiteOr(mFlickerPower, 0.0f), finiteOr(mFlickerRate, 0.0f));
    // w carries the region's height in pixels.
    draw.set(FilterParam::Param2, finiteOr(mBlankScanSize, 0.0f), finiteOr(mBlankScanSpeed, 0.0f),
             finiteOr(mBlankScanAlpha, 0.0f), f32(draw.scene().region.height()));
    draw.set(FilterParam::Param3, finiteOr(mSyncNoiseAmp, 0.0f), finiteOr(mSyncNoiseBands, 0.0f),
             finiteOr(mSyncNoiseSpeed, 0.0f), finiteOr(mSyncJitter, 0.0f));
    draw.quad();
}

void uTVNoiseFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("TV Noise");
    list.add("mNoisePower", RK_PT_F32, &mNoisePower, this);
    list.add("mNoiseSpeed", RK_PT_F32, &mNoiseSpeed, this);
    list.add("mNoiseSize", RK_PT_F32, &mNoiseSize, this);
    list.addGroupEnd();
    list.addGroup("Scanline");
    list.add("mScanLineSize", RK_PT_F32, &mScanLineSize, this);
    list.add("mScanLineAlpha", RK_PT_F32, &mScanLineAlpha, this);
    list.addGroupEnd();
    list.addGroup("CRT Flicker");
    list.add("mFlickerPower", RK_PT_F32, &mFlickerPower, this);
    list.add("mFlickerRate", RK_PT_F32, &mFlickerRate, this);
    list.add("mBlankScanSize", RK_PT_F32, &mBlankScanSize, this);
    list.add("mBlankScanSpeed", RK_PT_F32, &mBlankScanSpeed, this);
    list.add("mBlankScanAlpha", RK_PT_F32, &mBlankScanAlpha, this);
    list.addGroupEnd();
    list.addGroup("Shock Noise");
    list.add("mSyncNoiseAmp", RK_PT_F32, &mSyncNoiseAmp, this);
    list.add("mSyncNoiseBands", RK_PT_F32, &mSyncNoiseBands, this);
    list.add("mSyncNoiseSpeed", RK_PT_F32, &mSyncNoiseSpeed, this);
    list.add("mSyncJitter", RK_PT_F32, &mSyncJitter, this);
    list.addGroupEnd();
    list.add("mTime", RK_PT_F32, &mTime, this);
}
