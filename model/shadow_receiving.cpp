/*
 * Feeds shadow maps to shaders on both sides of a pass. ShadowSlots resolves the receivers'
 * parameter slots through a cache keyed by the shader system, and a slot of −1 is skipped by every
 * setter. rkShadowCast walks every shadow whose group matches. For each of its maps it tries an
 * ordinary and then a blocker pass, running the draw callback only between a successful
 * beginCasting and endSubScene. rkShadowReceive binds just the first shadow in the group that has
 * a frame for this trans. It sets its flags, per-cascade matrices and blend factors, samplers and
 * light vectors, plus the fixed sample table and noise settings.
 */
#include "model/shadow_receiving.h"

#include <cmath>
#include <cstdio>

#include "model/shadow_unit.h"
#include "render/render_system.h"
#include "render/shader_slot_cache.h"
#include "render/textures/system_textures.h"
#include "render/textures/texture_resource.h"

namespace {

// Per-cascade slot arrays are indexed near, middle and far, three in all, like
// ShadowCascades::kCount.
enum : u32 { MAP_NEAR, MAP_MIDDLE, MAP_FAR, MAPS };

// The shader system's slots of the receivers' parameters.
struct ShadowSlots {
    // −1 marks a parameter the shader system does not have, so the helpers below leave it
    // untouched.
    s32 type = -1, mapType = -1, pcf = -1, blocker = -1;
    s32 matrix[MAPS] = {-1, -1, -1};
    s32 invFactor[MAPS] = {-1, -1, -1};
    s32 depthMap[MAPS] = {-1, -1, -1};
    s32 varianceMap[MAPS] = {-1, -1, -1};
    s32 blockerMap[MAPS] = {-1, -1, -1};
    s32 cube = -1, random = -1;
    s32 mapRange = -1, rangeGrad = -1, lightPos = -1, lightDir = -1, lightRange = -1, spotParam = -1;
    s32 depthBias = -1, pcfRadius = -1, border = -1, epsilon = -1, pmaxPower = -1, pmaxAmount = -1;
    s32 randomTable = -1, randomFactor = -1, penumbra = -1;

    static const ShadowSlots& of(sShader& shaders)
    {
        // A function-local static, so the slots are looked up through one cache for the life of
        // the program.
        static ShaderSlotCache<ShadowSlots> cache;
        return cache.of(shaders, [](sShader& shaders) {
            ShadowSlots s;
            auto slot = [&](const char* name) { return shaders.parameterSlot(name); };
            s.type = slot("LwShadowType");
            s.mapType = slot("LwShadowMapType");
            s.pcf = slot("LwShadowPCF");
            s.blocker = slot("LwShadowBlocker");
            s.penumbra = slot("LwShadowThreshold");
            const char* names[MAPS] = {"Near", "Middle", "Far"};
            for (u32 i = 0; i < MAPS; ++i) {
                // The longest name built here, "LwSamplerShadowBlockerMiddle", is 28 characters,
                // well inside 64.
                char name[64];
                std::snprintf(name, sizeof name, "LwShadowProjectionMatrix%s", names[i]);
                s.matrix[i] = slot(name);
                std::snprintf(name, sizeof name, "LwShadowInvFactor%s", names[i]);
                s.invFactor[i] = slot(name);
                std::snprintf(name, sizeof name, "LwSamplerShadow%s", names[i]);
                s.depthMap[i] = slot(name);
                std::snprintf(name, sizeof name, "LwSamplerVSM%s", names[i]);
                s.varianceMap[i] = slot(name);
                std::snprintf(name, sizeof name, "LwSamplerShadowBlocker%s", names[i]);
                s.blockerMap[i] = slot(name);
            }
            s.cube = slot("LwSamplerVSMCube");
            s.random = slot("LwSamplerShadowRandom");
            s.mapRange = slot("LwShadowMapRange");
            s.rangeGrad = slot("LwShadowMapRangeGrad");
            s.lightPos = slot("LwShadowLightPos");
            s.lightDir = slot("LwShadowLightDir");
            s.lightRange = slot("LwShadowLightRange");
            s.spotParam = slot("LwShadowSpotLightParam");
            s.depthBias = slot("LwShadowDepthBias");
            s.pcfRadius = slot("LwShadowPCFRadius");
            s.border = slot("LwShadowBorderGradation");
            s.epsilon = slot("LwShadowVarianceEpsilon");
            s.pmaxPower = slot("LwShadowPmaxPower");
            s.pmaxAmount = slot("LwShadowPmaxAmount");
            s.randomTable = slot("LwShadowRandomTable");
            s.randomFactor = slot("LwShadowRandomFactor");
            return s;
        });
    }
};

void setFloats(cTrans& trans, s32 slot, const f32* v, u32 count = 1)
{
    if (slot >= 0)
        trans.setFloats(u32(slot), v, count);
}

void setFloat(cTrans& trans, s32 slot, f32 v)
{
    if (slot >= 0)
        trans.setFloat(u32(slot), v);
}

void setSampler(cTrans& trans, s32 slot, cTrans::TextureBase* texture)
{
    // A missing texture is skipped as well as a missing slot.
    if (slot >= 0 && texture)
        trans.setSampler(u32(slot), texture);
}

// The noise texture is a tile of 32 x 32 texels.
constexpr f32 kNoiseTile = 32.0f;

// With blocker maps: how fast a penumbra widens with the distance between a caster and the
// shadow it casts, as for a light seen about 9 degrees wide (a large soft source rather than the
// sun, so that the softening shows at the scale of a character).
constexpr f32 kPenumbraSlope = 0.08f;

} // namespace

// The table is built once on first call and returned by reference. Its third and fourth columns
// stay 0.
const f32 (&rkShadowSampleTable())[16][4]
{
    // A sunflower spiral: radius sqrt((i + 0.5) / 16), turning by the golden angle.
    static const auto table = [] {
        struct Table {
            f32 v[16][4];
        } t{};
        for (u32 i = 0; i < 16; ++i) {
            // i = 0 gives radius √(0.5 / 16) ≈ 0.177 at angle 0, and i = 15 gives ≈ 0.984. All
            // points lie inside the unit disc.
            const f32 r = std::sqrt((f32(i) + 0.5f) / 16.0f), a = f32(i) * 2.3999632f;
            t.v[i][0] = r * std::cos(a);
            t.v[i][1] = r * std::sin(a);
        }
        return t;
    }();
    return table.v;
}

void rkShadowCast(cTrans& trans, u32 castGroup, ShadowCastDraw draw, void* arg)
{
    // Casting happens only in scene kind 1 and only for a nonzero group.
    if (trans.sceneKind() != 1 || !castGroup)
        return;
    for (u32 i = 0, n = rkShadowCount(); i < n; ++i) {
        uShadow* shadow = rkShadowAt(i);
        if (!shadow || !(shadow->mShadowGroup & castGroup))
            continue;
        const ShadowFrame* frame = shadow->frameFor(trans);
        if (!frame)
            continue;
        for (u32 m = 0; m < frame->view.count; ++m) {
            for (const bool blocker : {false, true}) {
                // Each map is offered twice, ordinary then blocker. endSubScene runs only after a
                // beginCasting that succeeded, so the two always pair.
                if (!shadow->beginCasting(trans, *frame, m, blocker))
                    continue;
                draw(arg);
                trans.endSubScene();
            }
        }
    }
}

void rkShadowReceive(cTrans& trans, u32 recvGroup)
{
    sShader* shaders = sShader::sInstance;
    if (!shaders)
        return;
    const ShadowSlots& s = ShadowSlots::of(*shaders);
    uShadow* shadow = nullptr;
    const ShadowFrame* frame = nullptr;
    // The search stops at the first shadow that has a frame, so one shadow at most feeds
    // receivers. A zero recvGroup finds none.
    for (u32 i = 0, n = rkShadowCount(); recvGroup && i < n && !frame; ++i) {
        shadow = rkShadowAt(i);
        if (shadow && (shadow->mShadowGroup & recvGroup))
            frame = shadow->frameFor(trans);
    }
    // The flag is written even without a frame, so shaders see shadowing switched off.
    if (s.type >= 0)
        trans.setBool(u32(s.type), frame != nullptr);
    if (!frame)
        return;
    const ShadowView& v = frame->view;
    const bool variance = shadow->mShadowMapType == uShadow::MAP_VARIANCE;
    if (s.mapType >= 0)
        trans.setBool(u32(s.mapType), variance);
    if (s.pcf >= 0)
        trans.setBool(u32(s.pcf), shadow->mPCF != 0);
    const f32 texel = 1.0f / f32(frame->mapSize);
    // A cube shadow binds only map 0 and leaves the per-cascade matrices and factors unset.
    if (v.cube) {
        setSampler(trans, s.cube, shadow->map(0));
    } else {
        for (u32 m = 0; m < v.count && m < MAPS; ++m) {
            f32 registers[16];
            // The 16 floats go out as four 4-float registers.
            transMatrixRegisters(v.fits[m].viewProjection, registers);
            setFloats(trans, s.matrix[m], registers, 4);
            const f32 end = v.mapRange[m], next = v.nextBegin[m];
            // The second factor is the fade rate over the overlap. An end of 1096 and a next begin
            // of 896 give 1/200. An overlap that is empty or reversed gives 0.
            const f32 blend[4] = {next, end > next ? 1.0f / (end - next) : 0.0f, texel,
                                  v.fits[m].widthPerDepth};
            setFloats(trans, s.invFactor[m], blend);
            // Only one of the two sampler kinds is bound, chosen by the map type.
            setSampler(trans, variance ? s.varianceMap[m] : s.depthMap[m], shadow->map(m));
            // Blocker maps are bound only when the frame has a blocker size.
            if (frame->blockerSize)
                setSampler(trans, s.blockerMap[m], shadow->blockerMap(m));
        }
    }
    if (s.blocker >= 0)
        trans.setBool(u32(s.blocker), frame->blockerSize != 0);
    setFloat(trans, s.penumbra, kPenumbraSlope);
    setFloats(trans, s.mapRange, v.mapRange);
    setFloats(trans, s.rangeGrad, v.rangeGrad);
    setFloats(trans, s.lightPos, v.lightPos);
    setFloats(trans, s.lightDir, v.lightDir);
    setFloats(trans, s.lightRange, v.lightRange);
    setFloats(trans, s.spotParam, v.spotParam);
    setFloat(trans, s.depthBias, shadow->mShadowDepthBias);
    setFloat(trans, s.pcfRadius, shadow->mRandomPCFRadius);
    setFloat(trans, s.border, shadow->mBorderGradation);
    setFloat(trans, s.epsilon, shadow->mVarianceEpsilon);
    setFloat(trans, s.pmaxPower, shadow->mPmaxPower);
    // fmax(NaN, 0) is 0, so a NaN dispersion binds 0. The amount never exceeds 0.99.
    setFloat(trans, s.pmaxAmount, std::fmin(std::fmax(shadow->mDispersion, 0.0f), 0.99f));
    // Uploaded as 16 four-float rows.
    if (s.randomTable >= 0)
        trans.setFloatArray(u32(s.randomTable), &rkShadowSampleTable()[0][0], 16);
    // 1/32 converts texel offsets into the 32-texel noise tile's coordinates.
    setFloat(trans, s.randomFactor, 1.0f / kNoiseTile);
    // The noise sampler is bound only when both the system texture and the slot exist.
    if (rTexture* noise = shaders->systemTexture(SystemTexture::PcfNoise); noise && s.random >= 0)
        trans.setSampler(u32(s.random), noise->deviceTexture());
}
