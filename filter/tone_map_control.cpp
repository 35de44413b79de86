/*
 * Measures each served viewport's average log luminance on the GPU, adapts an exposure per
 * viewport from the values read back, and writes the result onto the camera viewports. For the
 * viewport being drawn, render builds a chain: frame copy, quarter image, eighth-size log image,
 * then 64, 16 and 4 texel images, once for the whole region and once for a centred window, ending
 * in one pixel of the mReadback ring target. move copies whatever mReadback returns for the
 * current frame count into mAvgLuminance, runs ToneMapExposure per served viewport and calls
 * publish(true). kill and the destructor call publish(false), which resets those viewports only
 * after an earlier publish(true).
 */
#include "filter/tone_map_control.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "filter/filter_data.h"
#include "filter/filter_taps.h"
#include "filter/filter_texture_view.h"
#include "foundation/property.h"
#include "render/camera_system.h"
#include "render/render_caps.h"
#include "render/render_system.h"

RK_REGISTER_CLASS(uToneMapControl, uFilter)

uToneMapControl::uToneMapControl() : mAdjustCurve(filterDefaultAdjustCurve())
{
    // Every viewport starts at 1 / mMidGray (about 5.56 with 0.18), the same target move's NaN
    // fallback heads for, with a neutral factor of 1.
    for (u32 i = 0; i < kViewports; ++i) {
        mAvgLuminance[i] = mCurLuminance[i] = 1.0f / mMidGray;
        mToneMapFactor[i] = 1.0f;
    }
}

// publish(false) returns at once when nothing was published, so a unit that never moved leaves the
// viewports alone.
uToneMapControl::~uToneMapControl() { publish(false); }

void uToneMapControl::kill()
{
    // Reset before the base kill, so the viewports stop carrying this unit's type and factor.
    publish(false);
    uFilter::kill();
}

f32 uToneMapControl::rangeOfHdrMode(u32 hdrMode)
{
    switch (hdrMode) {
    case RENDER_HDR_LOW: return 2.0f;
    case RENDER_HDR_MEDIUM: return 8.0f;
    // Any other mode, including unknown values, gets 1.
    default: return 1.0f;
    }
}

bool uToneMapControl::serves(u32 index) const
{
    sCamera* cameras = sCamera::sInstance;
    // transView() is read as a bit mask indexed by scene number, so scene 1 tests bit 1; `>>`
    // binds tighter than `&`. No camera system or an index of kViewports or more means not served.
    return cameras && index < kViewports && (transView() >> cameras->viewportScene(index) & 1);
}

ToneMapExposure uToneMapControl::exposureSettings() const
{
    // Rebuilt on each call from the published members, so property edits take effect on the next
    // move.
    ToneMapExposure e;
    e.midGray = mMidGray;
    e.minLuminance = mMinLuminance;
    e.maxLuminance = mMaxLuminance;
    e.brightSensitivity = mBtSensitivity;
    e.darkSensitivity = mDkSensitivity;
    e.adjustCurve = mAdjustCurve;
    return e;
}

void uToneMapControl::publish(bool active)
{
    sCamera* cameras = sCamera::sInstance;
    // Deactivating without an earlier activation returns, so viewports this unit never wrote keep
    // their values.
    if (!cameras || (!active && !mPublished))
        return;
    const sRender* render = sRender::sInstance;
    const f32 range = render ? rangeOfHdrMode(render->hdrMode()) : 1.0f;
    for (u32 i = 0; i < kViewports; ++i) {
        if (!serves(i))
            continue;
        CameraViewport& v = cameras->viewport(i);
        v.mToneMapType = active ? mToneMapType : 0;
        v.mToneMapFactor = active ? mToneMapFactor[i] : 1.0f;
        // The range is only applied while the type is non-zero; a type of 0 leaves it at 1 even
        // when active.
        v.mToneMapRange = active && mToneMapType != 0 ? range : 1.0f;
    }
    mPublished = active;
}

void uToneMapControl::move()
{
    uFilter::move();
    const sRender* render = sRender::sInstance;
    f32 measured[kViewports];
    // When read returns false this frame, mAvgLuminance keeps its previous values; a successful
    // read overwrites all kViewports entries, served or not.
    if (render && mReadback.read(render->frameCount(), measured))
        std::copy(measured, measured + kViewports, mAvgLuminance);
    const ToneMapExposure exposure = exposureSettings();
    for (u32 i = 0; i < kViewports; ++i) {
        if (!serves(i))
            continue;
        // Nothing measured (yet) reads as no number: the adaptation heads for 1 / mMidGray.
        const f32 value = mAvgLuminance[i] > 0.0f ? mAvgLuminance[i] : std::numeric_limits<f32>::quiet_NaN();
        // mDeltaTime is in nominal 30ths of a second: 1 at 30 frames a second, 1/3 at 90, so both
        // reach the same value each second.
        mCurLuminance[i] = exposure.adapt(mCurLuminance[i], value, mDeltaTime);
        mToneMapFactor[i] = exposure.factor(exposure.adjust(mCurLuminance[i]));
    }
    // Published on every move, even when no viewport is served.
    publish(true);
}

void uToneMapControl::reduce(FilterDraw& draw, cTrans::Texture* from, f32 x, f32 y, f32 width, f32 height,
                             cTrans::Texture* to)
{
    // Draws all of `to` from the rectangle (x, y, width, height) of `from`, given as fractions of
    // the source. The tap spread is the source span of one target texel: the whole region into
    // log64 gives 1/64, log64 into log16 gives 1/16.
    draw.toWholeTexture(to);
    draw.mapRect(x, y, width, height);
    draw.use(FilterTechnique::AvgLogCopy, 1);
    draw.sampler(FilterParam::Point0, from);
    FilterTaps::grid(4, width / f32(to->mWidth), height / f32(to->mHeight)).set(draw);
    draw.quad();
}

void uToneMapControl::render(FilterDraw& draw)
{
    sRender* render = sRender::sInstance;
    const RenderSceneImage& scene = draw.scene();
    if (!render || !serves(scene.viewport))
        return;
    // The quarter image is both written and read below, so without it nothing is measured this
    // frame.
    if (!usable(scene.quarter)) {
        skip("the quarter scene image");
        return;
    }
    const u32 frame = render->frameCount();
    cTrans::Texture* ring = mReadback.target(frame, draw);
    cTrans::Texture* log = mLogScene.getScaled(0.125f, RdFormat::A8R8G8B8);
    cTrans::Texture* log64 = mLogScene64.get(64, 64, RdFormat::A8R8G8B8);
    cTrans::Texture* log16 = mLogScene16.get(16, 16, RdFormat::A8R8G8B8);
    cTrans::Texture* log4 = mLogScene4.get(4, 4, RdFormat::A8R8G8B8);
    cTrans::Texture* log4c = mLogScene4C.get(4, 4, RdFormat::A8R8G8B8);
    // Any missing texture skips the frame, so this viewport's ring pixel is not written.
    if (!ring || !log || !log64 || !log16 || !log4 || !log4c) {
        skip("a luminance image (the temporary texture pool is full)");
        return;
    }

    // The quarter image: each pixel the mean of the 4 x 4 it covers.
    cTrans::Texture* color = draw.copyFrame();
    draw.toTexture(scene.quarter);
    draw.mapRegion();
    draw.use(FilterTechnique::ReductionCopy, 0);
    draw.sampler(FilterParam::Linear0, color);
    // Offsets of one frame texel, so each quarter pixel averages the 4 x 4 frame pixels it covers.
    FilterTaps::box4x4(1.0f / f32(color->mWidth), 1.0f / f32(color->mHeight)).set(draw);
    draw.quad();

    // Log luminance at an eighth of the render size, 2 x 2 quarter texels a pixel.
    draw.toTexture(log);
    draw.use(FilterTechnique::AvgLogCopy, 0);
    draw.sampler(FilterParam::Point0, scene.quarter);
    {
        // Half a quarter texel each way: the four taps of weight 0.25 land on the 2 x 2 quarter
        // texels behind each log pixel.
        const f32 tw = 0.5f / f32(scene.quarter->mWidth), th = 0.5f / f32(scene.quarter->mHeight);
        FilterTaps taps;
        for (f32 y : {-th, th})
            for (f32 x : {-tw, tw})
                taps.add(x, y, 0.25f);
        taps.set(draw);
    }
    // scene.range and its reciprocal go to the shader; in a MEDIUM frame the range is 8.
    draw.set(FilterParam::ToneMapRange, 1.0f / scene.range, scene.range, 0.0f, 0.0f);
    draw.quad();

    // The whole region, and its centre, down to 4 x 4.
    const f32 rw = f32(render->renderWidth()), rh = f32(render->renderHeight());
    const f32 x = f32(scene.region.left) / rw, y = f32(scene.region.top) / rh;
    // The region as fractions of the render size: a left-half viewport of a 160-wide render gives
    // x = 0, w = 0.5.
    const f32 w = f32(scene.region.width()) / rw, h = f32(scene.region.height()) / rh;
    // A non-finite value becomes 0.5, then the result is kept in [0.01, 1]. With c = 0.5 over x =
    // 0, w = 1, the window is x = 0.25, w = 0.5.
    const f32 c = std::clamp(std::isfinite(mCenterRegion) ? mCenterRegion : 0.5f, 0.01f, 1.0f);
    reduce(draw, log, x, y, w, h, log64);
    reduce(draw, log64, 0, 0, 1, 1, log16);
    reduce(draw, log16, 0, 0, 1, 1, log4);
    // The centre chain reuses log64 and log16, so it has to run after log4 is complete.
    reduce(draw, log, x + w * (1.0f - c) * 0.5f, y + h * (1.0f - c) * 0.5f, w * c, h * c, log64);
    reduce(draw, log64, 0, 0, 1, 1, log16);
    reduce(draw, log16, 0, 0, 1, 1, log4c);

    // The viewport's pixel of this frame's ring target.
    const s32 v = s32(scene.viewport);
    // Column v of the ring's single row holds this viewport's measurement.
    draw.toTextureRect(ring, {v, 0, v + 1, 1});
    draw.mapWhole();
    draw.use(FilterTechnique::AvgLogCopy, 2);
    draw.sampler(FilterParam::Point0, log4);
    draw.sampler(FilterParam::Point1, log4c);
    // A non-finite weight becomes 0.5; otherwise it is kept in [0, 1].
    const f32 weight = std::isfinite(mCenterWeight) ? std::clamp(mCenterWeight, 0.0f, 1.0f) : 0.5f;
    draw.set(FilterParam::TextureBlendFactor, weight, weight, weight, weight);
    draw.quad();

    // render runs once per served viewport each frame; mCopiedFrame keeps the read-back copy to
    // one record per frame.
    if (mCopiedFrame != frame) {
        mReadback.recordCopy(frame, draw.trans());
        mCopiedFrame = frame;
    }
}

void uToneMapControl::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("ToneMapping");
    list.add("mToneMapType", RK_PT_U32, &mToneMapType, this);
    list.add("mAdjustCurve", RK_PT_HERMITECURVE, &mAdjustCurve, this);
    list.add("mMidGray", RK_PT_F32, &mMidGray, this);
    list.add("mMinLuminance", RK_PT_F32, &mMinLuminance, this);
    list.add("mMaxLuminance", RK_PT_F32, &mMaxLuminance, this);
    list.add("mBtSensitivity", RK_PT_F32, &mBtSensitivity, this);
    list.add("mDkSensitivity", RK_PT_F32, &mDkSensitivity, this);
    list.add("mCenterRegion", RK_PT_F32, &mCenterRegion, this);
    list.add("mCenterWeight", RK_PT_F32, &mCenterWeight, this);
    list.addGroupEnd();
    list.addGroup("AvgLuminance");
    list.addArray("mAvgLuminance", RK_PT_F32, 0, this, mAvgLuminance, kViewports);
    list.addGroupEnd();
    list.addGroup("ToneMapFactor");
    list.addArray("mCurLuminance", RK_PT_F32, 0, this, mCurLuminance, kViewports);
    list.addArray("mToneMapFactor", RK_PT_F32, 0, this, mToneMapFactor, kViewports);
    list.addGroupEnd();
    list.addGroup("TempTexture");
    using C = uToneMapControl;
    filterAddTextureView<C, &C::mLogScene>(list, "mpLogScene", this);
    filterAddTextureView<C, &C::mLogScene64>(list, "mpLogScene64", this);
    filterAddTextureView<C, &C::mLogScene16>(list, "mpLogScene16", this);
    filterAddTextureView<C, &C::mLogScene4>(list, "mpLogScene4", this);
    filterAddTextureView<C, &C::mLogScene4C>(list, "mpLogScene4C", this);
    // A read-only, unsaved view of ring 0 of the read-back.
    list.addAccessor("mpAvgLuminance", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = static_cast<C*>(o)->mReadback.ring(0); },
                     nullptr);
    list.addGroupEnd();
}
