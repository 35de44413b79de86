/*
 * Draws radial blur passes. filterDrawRadialBlur turns one FilterRadialBlur into a draw over a
 * copy of the frame, and both filters feed it. uRadialBlurFilter fills the description in blurIn:
 * in 3D mode it projects mWPos through the camera, then multiplies the fade by distance and by the
 * centre's screen window; render draws only when some fade remains. uMultiRadialBlurFilter draws
 * one pass per active entry, at full fade and with no window, all through the same blend word.
 */
#include "filter/radial_blur_filter.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_quality.h"
#include "foundation/property.h"
#include "render/camera_viewport.h"

RK_REGISTER_CLASS(uRadialBlurFilter, uFilter)
RK_REGISTER_CLASS_ATTR(uMultiRadialBlurFilter, uFilter, RK_CLASS_HIDDEN)
constinit RkClassInfo uMultiRadialBlurFilter::Entry::sClassInfo{};
namespace {
// Registers the nested Entry class by hand, with RkObject as its base, its size and its factory,
// so the class system can create Entry instances for the property array.
[[maybe_unused]] const RkClassInfo& gEntryClass = RkClassInfo::registerClass(
    uMultiRadialBlurFilter::Entry::sClassInfo, "uMultiRadialBlurFilter::Entry", &RkObject::sClassInfo,
    sizeof(uMultiRadialBlurFilter::Entry), 0, &uMultiRadialBlurFilter::Entry::classNewInstance);

f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

// 1 inside [start, end], fading to 0 a quarter beyond either side.
f32 window(f32 v, f32 start, f32 end)
{
    auto smooth = [](f32 a, f32 b, f32 x) {
        // b - a is 0.25 at every call below, so this never divides by zero.
        const f32 t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    };
    // With start 0 and end 1: v = -0.125 gives 0.5, v = 0.5 gives 1, and v = 1.25 or beyond gives
    // 0.
    return smooth(start - 0.25f, start, v) * (1.0f - smooth(end, end + 0.25f, v));
}

} // namespace

void filterDrawRadialBlur(FilterDraw& draw, const FilterRadialBlur& blur, u32 blend)
{
    // The negated test also drops a NaN fade, as well as 0 and negative fades.
    if (!(blur.fade > 0.0f))
        return;
    cTrans::Texture* scene = draw.copyFrame();
    // Samples are kept in 1..min(the quality limit, 64), so a request of 0 becomes 1.
    const u32 samples = std::clamp(blur.samples, 1u, std::min(filterQualityLevel().radialMaxSamples, 64u));
    draw.toFrame();
    draw.mapRegion();
    draw.blend(blend);
    // Returns without drawing when the technique cannot be used.
    if (!draw.use(FilterTechnique::RadialBlur, 0))
        return;
    draw.sampler(FilterParam::Linear0, scene);
    draw.set(FilterParam::Param0, finiteOr(blur.centerX, 0.5f), finiteOr(blur.centerY, 0.5f), f32(samples), 0.0f);
    // The threshold is floored at 0 and divided by the scene's range; the fade is clamped to 0..1.
    draw.set(FilterParam::Param1, finiteOr(blur.start, 1.0f), finiteOr(blur.width, 0.0f),
             std::max(finiteOr(blur.threshold, 0.0f), 0.0f) / draw.scene().range, std::clamp(blur.fade, 0.0f, 1.0f));
    draw.set(FilterParam::Color0, &blur.color.x, 1);
    draw.quad();
}

// ---- uRadialBlurFilter

uRadialBlurFilter::uRadialBlurFilter() { mBlend.mSrcBlend = 5, mBlend.mDstBlend = 2, mBlend.mBlendOp = 1; }

bool uRadialBlurFilter::blurIn(const FilterDraw& draw, FilterRadialBlur* out) const
{
    out->centerX = mCenter[0];
    out->centerY = mCenter[1];
    out->samples = mSamples;
    out->start = mBlurStart;
    out->width = mBlurWidth;
    out->threshold = mBrightThreshold;
    out->color = mColor;
    out->fade = 1.0f;
    if (mMode == MODE_3D) {
        const CameraViewport* viewport = viewportOf(draw);
        if (!viewport)
            return false;
        const RkMatrix44& m = viewport->viewProjection();
        const RkVec3& p = mWPos;
        f32 clip[4];
        for (u32 c = 0; c < 4; ++c)
            clip[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
        // A w at or below 1e-4 puts the point at or behind the eye; a NaN w also fails this test.
        if (!(clip[3] > 1e-4f))
            return false; // behind the camera
        // Clip space to 0..1 screen coordinates with y flipped: an NDC y of 1 maps to centreY 0.
        out->centerX = (clip[0] / clip[3]) * 0.5f + 0.5f;
        out->centerY = 0.5f - (clip[1] / clip[3]) * 0.5f;
        // end is kept at least 1e-3 beyond start, so the fade never divides by zero. A non-finite
        // mEndZ falls back to start, which then becomes start + 1e-3.
        const f32 start = finiteOr(mStartZ, 0.0f), end = std::max(finiteOr(mEndZ, start), start + 1e-3f);
        // With the defaults 50 and 100, a point 75 away fades to 0.5. Nearer than 50 keeps 1, and
        // 100 or beyond gives 0.
        out->fade = 1.0f - std::clamp((clip[3] - start) / (end - start), 0.0f, 1.0f);
    }
    // Applied in both modes, so a 2D centre outside the window fades as well.
    out->fade *= window(out->centerX, mStartW, mEndW) * window(out->centerY, mStartH, mEndH);
    // False for a zero or NaN fade, and render then skips the pass.
    return std::isfinite(out->fade) && out->fade > 0.0f;
}

void uRadialBlurFilter::render(FilterDraw& draw)
{
    FilterRadialBlur blur;
    if (blurIn(draw, &blur))
        filterDrawRadialBlur(draw, blur, mBlend.word());
}

void uRadialBlurFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("Radial Blur");
    list.add("mMode", RK_PT_U32, &mMode, this);
    list.add("mSamples", RK_PT_U32, &mSamples, this);
    list.add("mBlurStart", RK_PT_F32, &mBlurStart, this);
    list.add("mBlurWidth", RK_PT_F32, &mBlurWidth, this);
    list.add("mBrightThreshold", RK_PT_F32, &mBrightThreshold, this);
    list.add("mColor", RK_PT_FLOAT4, &mColor, this);
    list.addGroupEnd();
    mBlend.addProperties(list, this);
    list.add("mCenter", RK_PT_FLOAT2, &mCenter, this);
    list.add("mStartW", RK_PT_F32, &mStartW, this);
    list.add("mEndW", RK_PT_F32, &mEndW, this);
    list.add("mStartH", RK_PT_F32, &mStartH, this);
    list.add("mEndH", RK_PT_F32, &mEndH, this);
    list.add("mWPos", RK_PT_VECTOR3, &mWPos, this);
    list.add("mStartZ", RK_PT_F32, &mStartZ, this);
    list.add("mEndZ", RK_PT_F32, &mEndZ, this);
}

// ---- uMultiRadialBlurFilter

uMultiRadialBlurFilter::uMultiRadialBlurFilter() { mBlend.mSrcBlend = 5, mBlend.mDstBlend = 2, mBlend.mBlendOp = 1; }

void uMultiRadialBlurFilter::render(FilterDraw& draw)
{
    // An mRadialBlurNum above kEntries still draws only the 8 entries.
    const u32 count = std::min(mRadialBlurNum, kEntries);
    for (u32 i = 0; i < count; ++i) {
        const Entry& e = mRadialBlurEntry[i];
        // fade keeps its default of 1, because entries have no 3D mode or window.
        FilterRadialBlur blur;
        blur.centerX = e.mCenter[0];
        blur.centerY = e.mCenter[1];
        blur.samples = e.mSamples;
        blur.start = e.mBlurStart;
        blur.width = e.mBlurWidth;
        blur.threshold = e.mBrightThreshold;
        blur.color = e.mColor;
        // Each pass copies the frame again inside filterDrawRadialBlur, so a later entry also
        // streaks the streaks of earlier ones.
        filterDrawRadialBlur(draw, blur, mBlend.word());
    }
}

void uMultiRadialBlurFilter::Entry::addProperties(RkPropertyList& list)
{
    list.add("mCenter", RK_PT_FLOAT2, &mCenter, this);
    list.add("mSamples", RK_PT_U32, &mSamples, this);
    list.add("mBlurStart", RK_PT_F32, &mBlurStart, this);
    list.add("mBlurWidth", RK_PT_F32, &mBlurWidth, this);
    list.add("mBrightThreshold", RK_PT_F32, &mBrightThreshold, this);
    list.add("mColor", RK_PT_FLOAT4, &mColor, this);
}

void uMultiRadialBlurFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.add("mRadialBlurNum", RK_PT_U32, &mRadialBlurNum, this);
    // The array always exposes all kEntries entries, whatever mRadialBlurNum says.
    list.addArray("mRadialBlurEntry", RK_PT_CLASS, 0, this, mRadialBlurEntry, kEntries);
    mBlend.addProperties(list, this);
}
