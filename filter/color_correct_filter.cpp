/*
 * Applies a colour grade in one shader pass. The per-channel curves and mGamma are baked on the
 * CPU into a 256 x 1 texture that is cached in mpCurve. That texture is rebuilt only when mGamma
 * or any of the three curves differs from the copy kept in mBakedGamma and mBaked. render() copies
 * the frame and binds the baked curve and, when ToneCurveRGB is on, the user's tone map. It then
 * uploads mCorrector as four registers and draws over the frame.
 */
#include "filter/color_correct_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filter/filter_data.h"
#include "foundation/property.h"
#include "render/commands/trans_camera.h"
#include "render/render_system.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(uColorCorrectFilter, uFilter)

uColorCorrectFilter::~uColorCorrectFilter()
{
    filterRelease(mpToneMap);
    if (mpCurve)
        mpCurve->release();
}

f32 uColorCorrectFilter::curveValue(u32 channel, f32 v) const
{
    const RkHermiteCurve* curves[3] = {&mToneCurveR, &mToneCurveG, &mToneCurveB};
    // A gamma that is not finite or is at most 0.001 counts as 1, so the 1/gamma exponent below
    // stays finite.
    const f32 gamma = std::isfinite(mGamma) && mGamma > 1e-3f ? mGamma : 1.0f;
    // The input is clamped to 0..1 and raised to 1/gamma before the curve: with gamma 2, v 0.25
    // becomes 0.5. The curve's result is clamped to 0..1 again.
    return std::clamp(curves[channel % 3]->evaluate(std::pow(std::clamp(v, 0.0f, 1.0f), 1.0f / gamma)), 0.0f, 1.0f);
}

cTrans::Texture* uColorCorrectFilter::curveTexture()
{
    const RkHermiteCurve* curves[3] = {&mToneCurveR, &mToneCurveG, &mToneCurveB};
    // The texture is reused only if it exists and the gamma and all three curves match byte for
    // byte what was last baked.
    bool same = mpCurve && mBakedGamma == mGamma;
    for (u32 c = 0; c < 3 && same; ++c)
        same = std::memcmp(&mBaked[c], curves[c], sizeof(RkHermiteCurve)) == 0;
    if (same)
        return mpCurve;
    sRender* render = sRender::sInstance;
    if (!render)
        return nullptr;
    // A new texture each time: the old one may still be read by a frame in flight.
    if (mpCurve)
        mpCurve->release();
    // The texture is 256 x 1 with 8 bits per channel, one texel per input level.
    mpCurve = cTrans::Texture::create(render->elements(), 256, 1, 1, RdFormat::A8R8G8B8, cTrans::Element::FLAG_MANAGED);
    RdTexture* texture = mpCurve ? mpCurve->deviceTexture() : nullptr;
    RdLockedRect locked{};
    // If creation or locking fails, no texture is returned and render() skips the filter; the
    // cached copies are not updated, so the next call tries again.
    if (!texture || texture->lockRect(0, &locked, 0) != RdResult::Ok)
        return nullptr;
    auto* texels = static_cast<u8*>(locked.bits);
    for (u32 i = 0; i < 256; ++i) {
        // Texel i samples v = i/255: i = 128 gives about 0.502, and its bytes are the three
        // curves' values there times 255, rounded.
        const f32 v = f32(i) / 255.0f;
        // B, G, R, A in memory.
        texels[i * 4 + 0] = u8(std::lround(curveValue(2, v) * 255.0f));
        texels[i * 4 + 1] = u8(std::lround(curveValue(1, v) * 255.0f));
        texels[i * 4 + 2] = u8(std::lround(curveValue(0, v) * 255.0f));
        texels[i * 4 + 3] = 255;
    }
    texture->unlock(0);
    mBakedGamma = mGamma;
    for (u32 c = 0; c < 3; ++c)
        mBaked[c] = *curves[c];
    return mpCurve;
}

void uColorCorrectFilter::render(FilterDraw& draw)
{
    // The user's tone map is used only when the flag is on and a texture is set; either alone
    // leaves it out.
    const bool userCurve = mToneCurveRGB && mpToneMap;
    if (userCurve && !usable(mpToneMap->deviceTexture())) {
        skip("the tone-map texture");
        return;
    }
    cTrans::Texture* curve = curveTexture();
    if (!curve) {
        skip("the curve texture");
        return;
    }
    cTrans::Texture* scene = draw.copyFrame();
    draw.toFrame();
    draw.mapRegion();
    if (!draw.use(FilterTechnique::ColorCorrect, 0, FilterDraw::variation(FilterTechnique::ColorCorrect, {"Correct"})))
        return;
    draw.sampler(FilterParam::Linear0, scene);
    draw.sampler(FilterParam::Linear1, curve);
    if (userCurve)
        draw.sampler(FilterParam::Linear2, mpToneMap->deviceTexture());
    else
        draw.sampler(FilterParam::Linear2, curve);
    f32 registers[16];
    // mCorrector is packed into 16 floats and sent as four registers.
    transMatrixRegisters(mCorrector, registers);
    draw.set(FilterParam::Matrix, registers, 4);
    draw.set(FilterParam::Param0, userCurve ? 1.0f : 0.0f);
    draw.quad();
}

void uColorCorrectFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("LinearCorrector");
    list.add("mCorrector", RK_PT_MATRIX44, &mCorrector, this);
    list.addGroupEnd();
    list.addGroup("ToneCurve");
    list.add("ToneCurveRGB", RK_PT_BOOL, &mToneCurveRGB, this);
    list.add("mGamma", RK_PT_F32, &mGamma, this);
    rkAddResourceMember(list, "mpToneMap", &mpToneMap, this);
    list.addGroupEnd();
    list.addGroup("ChannelToneCurve");
    list.add("mToneCurveR", RK_PT_HERMITECURVE, &mToneCurveR, this);
    list.add("mToneCurveG", RK_PT_HERMITECURVE, &mToneCurveG, this);
    list.add("mToneCurveB", RK_PT_HERMITECURVE, &mToneCurveB, this);
    list.addGroupEnd();
}
