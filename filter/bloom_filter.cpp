/*
 * Draws bloom in two stages from one filter. draw() runs the base draw twice: first with
 * mPreparing set, so keyPass() reports PASS_PREFILTER and render() goes to prepare(); then with it
 * cleared, at the filter's own pass, where render() goes to merge(). prepare() fills the pooled
 * mBloom levels, using mGlare as the scratch half of each blur. It records in mLevelsDrawn how
 * many levels hold a finished image. merge() adds those levels onto the frame and draws nothing
 * while mLevelsDrawn is 0.
 */
#include "filter/bloom_filter.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_quality.h"
#include "filter/filter_taps.h"
#include "foundation/property.h"
#include "render/render_system.h"

RK_REGISTER_CLASS(uBloomFilter, uFilter)

namespace {

// NaN or infinity from an edited property becomes the fallback, so one bad value cannot reach the
// shader constants.
f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

uBloomFilter::uBloomFilter() = default;

void uBloomFilter::draw(cDrawContext& context)
{
    // The pre-pass, then the merge at the filter's own place.
    mPreparing = true;
    // The order matters: merge() reads the levels that this first call leaves behind, and
    // mPreparing must be cleared before the second call or it would prepare again.
    uFilter::draw(context);
    mPreparing = false;
    uFilter::draw(context);
}

// While preparing, the pass key becomes PASS_PREFILTER; otherwise it is the base filter's own key.
u32 uBloomFilter::keyPass() const { return mPreparing ? u32(PASS_PREFILTER) : uFilter::keyPass(); }

void uBloomFilter::render(FilterDraw& draw)
{
    if (mPreparing)
        prepare(draw);
    else
        merge(draw);
}

void uBloomFilter::prepare(FilterDraw& draw)
{
    const FilterQualityLevel& q = filterQualityLevel();
    // The quality's level count is clamped to 1..kLevels, so a zero setting still gives one level
    // and a large one cannot run past the seven-entry arrays.
    const u32 levels = std::clamp(q.bloomLevels, 1u, kLevels);
    // Bloom keeps the scene's range: its format, and the threshold in stored units.
    const RdFormat format = draw.scene().color->format();
    cTrans::Texture* bloom[kLevels] = {};
    cTrans::Texture* glare[kLevels] = {};
    f32 ratio = 0.5f;
    // The ratio halves per level: 0.5 for level 0, 0.25 for level 1, down to 1/128 for level 6.
    for (u32 i = 0; i < levels; ++i, ratio *= 0.5f) {
        bloom[i] = mBloom[i].getScaled(ratio, format);
        glare[i] = mGlare[i].getScaled(ratio, format);
        // If any level cannot be had from the pool, the whole bloom is dropped this frame;
        // mLevelsDrawn 0 makes merge() a no-op.
        if (!bloom[i] || !glare[i]) {
            skip("a bloom image (the temporary texture pool is full)");
            mLevelsDrawn = 0;
            return;
        }
    }
    // Levels beyond the current count are handed back to the pool, e.g. after the quality is
    // lowered from 7 levels to 4.
    for (u32 i = levels; i < kLevels; ++i) {
        mBloom[i].release();
        mGlare[i].release();
    }
    cTrans::Texture* scene = draw.copyFrame();
    draw.mapRegion();
    draw.toTexture(bloom[0]);
    draw.use(FilterTechnique::Bloom, 0);
    draw.sampler(FilterParam::Linear0, scene);
    {
        // Half a texel off the centre: each tap the mean of 2 x 2, the four of them 4 x 4.
        const f32 tw = 0.5f / f32(scene->mWidth), th = 0.5f / f32(scene->mHeight);
        FilterTaps taps;
        for (f32 y : {-th, th})
            for (f32 x : {-tw, tw})
                taps.add(x, y, 0.25f);
        taps.set(draw);
    }
    // The threshold is made non-negative and divided by the scene's range to match the stored
    // values: the default 0.8 with a range of 4 becomes 0.2.
    draw.setFloat(FilterParam::BrightPassThreshold, std::max(finiteOr(mBloomThrethold, 1.0f), 0.0f) / draw.scene().range);
    draw.quad();

    // Each level: halved from the one above, then blurred across and down.
    const f32 radius = std::clamp(finiteOr(mBloomDispersion, 1.5f), 0.0f, 8.0f) * 2.0f;
    // The radius is mBloomDispersion clamped to 0..8 and doubled: the default 1.5 gives 3 texels
    // per level, and the largest is 16.
    for (u32 i = 0; i < levels; ++i) {
        const f32 tw = 1.0f / f32(bloom[i]->mWidth), th = 1.0f / f32(bloom[i]->mHeight);
        // Level 0 already holds the bright pass; each later level is the blurred level above it,
        // averaged 2 x 2 with the same four half-texel taps.
        if (i > 0) {
            draw.toTexture(bloom[i]);
            draw.use(FilterTechnique::Bloom, 2);
            draw.sampler(FilterParam::Linear0, bloom[i - 1]);
            const f32 sw = 0.5f / f32(bloom[i - 1]->mWidth), sh = 0.5f / f32(bloom[i - 1]->mHeight);
            FilterTaps taps;
            for (f32 y : {-sh, sh})
                for (f32 x : {-sw, sw})
                    taps.add(x, y, 0.25f);
            taps.set(draw);
            draw.quad();
        }
        // A separable Gaussian: across from bloom[i] into glare[i], then down from glare[i] back
        // into bloom[i], so bloom[i] ends blurred and feeds the next level.
        draw.toTexture(glare[i]);
        draw.use(FilterTechnique::Bloom, 2);
        draw.sampler(FilterParam::Linear0, bloom[i]);
        FilterTaps::gaussian(q.bloomTaps, radius, tw, 0.0f).set(draw);
        draw.quad();
        draw.toTexture(bloom[i]);
        draw.use(FilterTechnique::Bloom, 2);
        draw.sampler(FilterParam::Linear0, glare[i]);
        FilterTaps::gaussian(q.bloomTaps, radius, 0.0f, th).set(draw);
        draw.quad();
    }
    // Set only after every level is complete; an early return above leaves it at 0.
    mLevelsDrawn = levels;
}

void uBloomFilter::merge(FilterDraw& draw)
{
    if (mLevelsDrawn == 0)
        return;
    // Eight slots fill the two four-float constants Param1 and Param2; slots past mLevelsDrawn
    // stay 0.
    f32 weights[8] = {};
    f32 total = 0.0f;
    for (u32 i = 0; i < mLevelsDrawn; ++i) {
        // With the cone, level i weighs mLevelsDrawn - i: for 3 levels that is 3, 2, 1, normalised
        // to 0.5, 0.333, 0.167. Without it, each of the 3 weighs 1/3.
        weights[i] = mConeFilter ? f32(mLevelsDrawn - i) : 1.0f;
        total += weights[i];
    }
    for (f32& w : weights)
        w /= total;
    draw.toFrame();
    draw.mapRegion();
    draw.blend(transBlendWord(RdBlend::One, RdBlendOp::Add, RdBlend::One, RdBlend::Zero, RdBlendOp::Add, RdBlend::One));
    if (!draw.use(FilterTechnique::Bloom, 1))
        return;
    static constexpr FilterParam kSamplers[kLevels] = {FilterParam::Linear0, FilterParam::Linear1, FilterParam::Linear2,
                                                       FilterParam::Linear3, FilterParam::Linear4, FilterParam::Linear5,
                                                       FilterParam::Linear6};
    // All seven samplers are bound; those past the last drawn level repeat it, and their zero
    // weights keep them out of the sum.
    for (u32 i = 0; i < kLevels; ++i)
        draw.sampler(kSamplers[i], mBloom[std::min(i, mLevelsDrawn - 1)].texture());
    draw.set(FilterParam::Param1, weights, 1);
    draw.set(FilterParam::Param2, weights + 4, 1);
    // The tint's colour is passed as stored; its alpha, the strength, becomes 0 when not finite
    // and is kept non-negative.
    const f32 tint[4] = {mBloomColor.x, mBloomColor.y, mBloomColor.z, std::max(finiteOr(mBloomColor.w, 0.0f), 0.0f)};
    draw.set(FilterParam::Color0, tint, 1);
    draw.quad();
}

void uBloomFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("Bloom");
    list.add("mBloomDispersion", RK_PT_F32, &mBloomDispersion, this);
    list.add("mBloomThrethold", RK_PT_F32, &mBloomThrethold, this);
    list.add("mBloomColor", RK_PT_FLOAT4, &mBloomColor, this);
    list.add("mConeFilter", RK_PT_BOOL, &mConeFilter, this);
    // Read-only and not saved: tools can see the level-0 texture through this accessor, but it
    // never goes into saved data.
    list.addAccessor("mpRTBloom[0]", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = static_cast<uBloomFilter*>(o)->bloomImage(); },
                     nullptr);
    list.addGroupEnd();
}
