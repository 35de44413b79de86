/*
 * Chooses, for one model, the lights that shade it and the values the shaders need. rkShadowMasks
 * first folds the shadow lights into a per-channel table, which then dims every light.
 * rkSelectLights adds each ambient light to the harmonics. Per-pixel and simple candidates are
 * ranked by priority, up to their limits, and the winners' registers, dimming and mask channels
 * are written out in rank order.
 */
#include "model/light_selection.h"

#include <algorithm>

#include "model/direct_light.h"
#include "model/light_unit.h"
#include "model/shadow_light.h"

namespace {

// A light that qualifies for a limited role, until the strongest claims are known.
struct Candidate {
    const uLight* light;
    DirectLight direct;
    RkVec3 color;
    f32 dimming;
};

// The best `limit` candidates by priority (higher first), equal priorities in arrival order.
class Ranking {
public:
    // The limit is clamped to kMax, the size of mTaken, so a larger request cannot overrun the
    // array.
    explicit Ranking(u32 limit) : mLimit(std::min(limit, LightLimits::kMax)) {}

    void offer(const Candidate& c)
    {
        u32 at = mCount;
        // Walking back only past strictly lower priorities leaves equal ones ahead, so arrival
        // order breaks ties.
        while (at > 0 && mTaken[at - 1].light->mPriority < c.light->mPriority)
            --at;
        if (at >= mLimit)
            return;
        // When full, the shift starts at mLimit - 1 and overwrites the last entry, dropping it.
        // Example: limit 2 holding priorities [5, 3]; offering 4 gives at = 1, no shift, and [5,
        // 4].
        for (u32 i = std::min(mCount, mLimit - 1); i > at; --i)
            mTaken[i] = mTaken[i - 1];
        mTaken[at] = c;
        mCount = std::min(mCount + 1, mLimit);
    }
    // Whether a candidate of this priority would be taken now; one that would not cannot change
    // the outcome, so nothing more need be asked of it.
    bool wouldTake(u16 priority) const
    {
        // The test matches offer(): a full ranking takes only a strictly higher priority than its
        // last entry, and a limit of 0 takes nothing.
        return mCount < mLimit || (mLimit > 0 && mTaken[mLimit - 1].light->mPriority < priority);
    }
    u32 count() const { return mCount; }
    const Candidate& at(u32 i) const { return mTaken[i]; }

private:
    u32 mLimit;
    u32 mCount = 0;
    Candidate mTaken[LightLimits::kMax];
};

void setRegister(f32 (&r)[4], const RkVec3& v, f32 w)
{
    r[0] = v.x;
    r[1] = v.y;
    r[2] = v.z;
    r[3] = w;
}

// Four registers: position and range start, dimmed colour and inverse range, axis and outer cone
// cosine, then the cone scale.
void writePerPixel(const Candidate& c, f32 (*r)[4])
{
    const DirectLight& d = c.direct;
    setRegister(r[0], d.position, d.range.start);
    setRegister(r[1], c.color, d.range.inverse);
    setRegister(r[2], d.axis, d.cone.cosOuter);
    setRegister(r[3], {d.cone.scale, 0, 0}, 0.0f);
}

// A simple light uses only the first two registers of the per-pixel layout.
void writeSimple(const Candidate& c, f32 (*r)[4])
{
    setRegister(r[0], c.direct.position, c.direct.range.start);
    setRegister(r[1], c.color, c.direct.range.inverse);
}

void addMask(f32 (&selector)[4], const RkVec4& mask)
{
    // Each channel keeps the largest mask among the chosen lights, with non-finite components
    // counted as 0.
    for (int i = 0; i < 4; ++i)
        selector[i] = std::max(selector[i], rkFiniteOr(mask[i], 0.0f));
}

} // namespace

void ShadowMaskTable::combine(u32 channel, f32 g)
{
    // Channels beyond the table's 16 entries (4 groups of 4) are ignored.
    if (channel >= 16)
        return;
    g = rkClamp(rkFiniteOr(g, 0.0f), 0.0f, 1.0f);
    f32& e = entry[channel / 4][channel % 4];
    // Component 1 of each group keeps the strongest shadow. The others combine as independent
    // dimmers, so 0.5 twice gives 1 - 0.5 * 0.5 = 0.75.
    e = channel % 4 == 1 ? std::max(e, g) : 1.0f - (1.0f - e) * (1.0f - g);
}

f32 ShadowMaskTable::dimming(u32 channels) const
{
    // Only the strongest shadow over the given channels counts, so channels 0 and 1 holding 0.75
    // and 0.6 dim to 0.25.
    f32 largest = 0.0f;
    for (u32 c = 0; c < 16; ++c)
        if (channels >> c & 1)
            largest = std::max(largest, entry[c / 4][c % 4]);
    return 1.0f - largest;
}

void rkShadowMasks(const LightLists& lists, const LightTarget& target, u32 scene, ShadowMaskTable& out)
{
    // The table is reset first, so shadows outside the model's groups or scene leave their
    // channels at 0.
    out = ShadowMaskTable{};
    for (u32 i = 0; i < lists.shadowCount; ++i) {
        const uShadowLight* s = lists.shadows[i];
        if (!s || !(s->mGroup & target.lightGroup) || !s->takesPart(scene))
            continue;
        // Strength is sampled once at the model's centre, not over its extent.
        const f32 g = s->strengthAt(target.center);
        for (u32 c = 0; c < 16; ++c)
            if (s->mGroup >> c & 1)
                out.combine(c, g);
    }
}

void rkSelectLights(const LightLists& lists, const LightTarget& target, const LightView& view, const LightLimits& limits,
                    LightSelection& out)
{
    out = LightSelection{};
    // Shadow masks are built before any light, because each light's dimming is read from them.
    rkShadowMasks(lists, target, view.scene, out.shadowMasks);
    constexpr u8 kRoles = uLight::ATTR_AMBIENT | uLight::ATTR_PER_PIXEL | uLight::ATTR_SIMPLE;
    Ranking perPixel(limits.perPixel), simple(limits.simple);
    for (u32 i = 0; i < lists.lightCount; ++i) {
        const uLight* light = lists.lights[i];
        if (!light || !(light->mGroup & target.lightGroup) || !(light->mAttr & kRoles) || !light->takesPart(view.scene))
            continue;
        const bool ambient = light->mAttr & uLight::ATTR_AMBIENT;
        // The cheap wouldTake check comes before reaches() and direct(), so lights that cannot win
        // are never evaluated further.
        const bool wantsPerPixel = (light->mAttr & uLight::ATTR_PER_PIXEL) && perPixel.wouldTake(light->mPriority);
        // Only KIND_POINT lights can be simple lights; others with ATTR_SIMPLE can still be
        // ambient or per-pixel.
        const bool wantsSimple = (light->mAttr & uLight::ATTR_SIMPLE) && light->kind() == uLight::KIND_POINT &&
                                 simple.wouldTake(light->mPriority);
        if (!ambient && !wantsPerPixel && !wantsSimple)
            continue;
        if ((light->mAttr & uLight::ATTR_REACH_TEST) && !light->reaches(target, view))
            continue;
        const f32 dimming = out.shadowMasks.dimming(light->mGroup & 0xFFFF);
        if (ambient)
            light->addHarmonics(target, view, dimming, out.ambient);
        if (!wantsPerPixel && !wantsSimple)
            continue;
        // The colour is stored already dimmed, while the dimming itself is kept for the shader's
        // effect value.
        Candidate c{light, {}, light->color() * dimming, dimming};
        if (!light->direct(target, view, c.direct))
            continue;
        if (wantsPerPixel)
            perPixel.offer(c);
        // A light wanted in both roles is offered to both rankings and can occupy a slot in each.
        if (wantsSimple)
            simple.offer(c);
    }

    // The chosen lights by slot: their registers, their dimming and their mask channels.
    auto hand = [&](const Ranking& ranking, const uLight** chosen, f32 (*params)[4], u32 registers, f32* effect,
                    void (*write)(const Candidate&, f32 (*)[4])) {
        for (u32 i = 0; i < ranking.count(); ++i) {
            const Candidate& c = ranking.at(i);
            chosen[i] = c.light;
            write(c, params + i * registers);
            // The effect is the fraction removed by shadows, the complement of the dimming applied
            // to the colour.
            effect[i] = 1.0f - c.dimming;
            addMask(out.maskSelector, c.light->mLightMask);
        }
        return ranking.count();
    };
    out.perPixelCount = hand(perPixel, out.perPixel, out.perPixelParams, LightSelection::kPerPixelRegisters,
                             out.perPixelEffect, writePerPixel);
    out.simpleCount = hand(simple, out.simple, out.simpleParams, LightSelection::kSimpleRegisters, out.simpleEffect,
                           writeSimple);
}
