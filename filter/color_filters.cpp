/*
 * Provides five colour filters that share one draw path, plus two colour-matrix builders.
 * drawMode() copies the frame and selects the ColorCorrect technique variation named by the mode
 * string. It binds the copy as Linear0 and calls the subclass's setup function to set that mode's
 * parameters, then draws one quad onto the frame. Each setup is a capture-free lambda, so it reads
 * the filter's fields through the `self` reference it is given. Non-finite parameters fall back to
 * the values that leave colour unchanged.
 */
#include "filter/color_filters.h"

#include <cmath>

#include "filter/filter_data.h"
#include "foundation/math_scalar.h"
#include "foundation/property.h"
#include "render/commands/trans_camera.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS_ATTR(uHSVFilter, uFilter, RK_CLASS_HIDDEN)
RK_REGISTER_CLASS_ATTR(uToneCurveFilter, uFilter, RK_CLASS_HIDDEN)
RK_REGISTER_CLASS_ATTR(uColorSpaceFilter, uFilter, RK_CLASS_HIDDEN)
RK_REGISTER_CLASS_ATTR(uLevelCorrectFilter, uFilter, RK_CLASS_HIDDEN)
RK_REGISTER_CLASS_ATTR(uContrastFilter, uFilter, RK_CLASS_HIDDEN)

namespace {

f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

// Rec. 709 luminance weights.
constexpr f32 kLuma[3] = {0.2126f, 0.7152f, 0.0722f};

} // namespace

// Rotates hue about the grey axis. A turn of 0 degrees gives the identity. At 120 degrees, c =
// -0.5 and r*s = 0.5, so each diagonal entry is 0, each next-channel entry is 1 and the rest are
// 0: red moves to green. Each row and column sums to 1, so greys stay grey.
RkMatrix44 filterHueRotation(f32 degrees)
{
    const f32 a = finiteOr(degrees, 0.0f) * kRkPi / 180.0f;
    const f32 c = std::cos(a), s = std::sin(a), k = 1.0f / 3.0f, r = std::sqrt(k);
    // Rotation about (1, 1, 1) / sqrt(3); element [i][j] takes input channel i to output j.
    RkMatrix44 m;
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j) {
            const f32 cross = (j == (i + 1) % 3) ? r * s : (i == (j + 1) % 3 ? -r * s : 0.0f);
            m.m[i][j] = (i == j ? c : 0.0f) + (1.0f - c) * k + cross;
        }
    return m;
}

// Blends each output channel between the input and its luminance. At s = 0 every output is the
// luminance weighted by kLuma, giving grey, and at s = 1 the matrix is the identity. Each column
// sums to 1, so greys are kept.
RkMatrix44 filterSaturation(f32 scale)
{
    const f32 s = finiteOr(scale, 1.0f);
    RkMatrix44 m;
    // Only the 3 x 3 colour part is written; the rest is left as a default-constructed RkMatrix44
    // holds it.
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j)
            m.m[i][j] = (1.0f - s) * kLuma[i] + (i == j ? s : 0.0f);
    return m;
}

void uColorFilter::drawMode(FilterDraw& draw, const char* mode, void (*setup)(FilterDraw& draw, const uColorFilter& self))
{
    cTrans::Texture* scene = draw.copyFrame();
    draw.toFrame();
    draw.mapRegion();
    // When the technique variation is unavailable, nothing is drawn and the frame is left as it
    // was.
    if (!draw.use(FilterTechnique::ColorCorrect, 0, FilterDraw::variation(FilterTechnique::ColorCorrect, {mode})))
        return;
    draw.sampler(FilterParam::Linear0, scene);
    setup(draw, *this);
    draw.quad();
}

// ---- uHSVFilter

void uHSVFilter::render(FilterDraw& draw)
{
    drawMode(draw, "Hsv", [](FilterDraw& d, const uColorFilter& self) {
        const auto& f = static_cast<const uHSVFilter&>(self);
        // Hue goes to the shader as a fraction of a turn: 90 degrees becomes 0.25.
        d.set(FilterParam::Param0, finiteOr(f.mShiftHue, 0.0f) / 360.0f, finiteOr(f.mShiftSaturation, 0.0f),
              finiteOr(f.mShiftValue, 0.0f), 0.0f);
    });
}

void uHSVFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("ColorCorrect HSV");
    list.add("mShiftHue", RK_PT_F32, &mShiftHue, this);
    list.add("mShiftSaturation", RK_PT_F32, &mShiftSaturation, this);
    list.add("mShiftValue", RK_PT_F32, &mShiftValue, this);
    list.addGroupEnd();
}

// ---- uToneCurveFilter

uToneCurveFilter::~uToneCurveFilter() { filterRelease(mpToneCurveTexture); }

void uToneCurveFilter::init()
{
    // A filter with no tone-curve texture set gets the default one at init.
    if (!mpToneCurveTexture)
        mpToneCurveTexture = filterDataTexture(kNullToneCurvePath);
}

void uToneCurveFilter::render(FilterDraw& draw)
{
    // Without a usable tone-curve texture the filter is skipped rather than drawn with an empty
    // sampler.
    if (!mpToneCurveTexture || !usable(mpToneCurveTexture->deviceTexture())) {
        skip("the tone curve texture");
        return;
    }
    drawMode(draw, "Curve", [](FilterDraw& d, const uColorFilter& self) {
        d.sampler(FilterParam::Linear1, static_cast<const uToneCurveFilter&>(self).mpToneCurveTexture->deviceTexture());
    });
}

void uToneCurveFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    rkAddResourceMember(list, "mpToneCurveTexture", &mpToneCurveTexture, this);
}

// ---- uColorSpaceFilter

RkMatrix44 uColorSpaceFilter::colorMatrix() const
{
    // With row vectors, colour x mMatrix x hue x saturation applies mMatrix first, then the hue
    // turn, then the saturation scale.
    return mMatrix * filterHueRotation(mAngle) * filterSaturation(mScale);
}

void uColorSpaceFilter::render(FilterDraw& draw)
{
    drawMode(draw, "Space", [](FilterDraw& d, const uColorFilter& self) {
        f32 registers[16];
        transMatrixRegisters(static_cast<const uColorSpaceFilter&>(self).colorMatrix(), registers);
        d.set(FilterParam::Matrix, registers, 4);
    });
}

void uColorSpaceFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("Coord");
    list.add("mAngle", RK_PT_F32, &mAngle, this);
    list.add("mScale", RK_PT_F32, &mScale, this);
    list.add("mMatrix", RK_PT_MATRIX44, &mMatrix, this);
    list.addGroupEnd();
}

// ---- uLevelCorrectFilter

void uLevelCorrectFilter::render(FilterDraw& draw)
{
    drawMode(draw, "Levels", [](FilterDraw& d, const uColorFilter& self) {
        const auto& f = static_cast<const uLevelCorrectFilter&>(self);
        // The input black, white and gamma go in one constant, and the output range goes in the
        // next; the fallbacks 0, 1, 1 and 0, 1 map levels unchanged.
        d.set(FilterParam::Param0, finiteOr(f.mInBlack, 0.0f), finiteOr(f.mInWhite, 1.0f), finiteOr(f.mInputGamma, 1.0f),
              0.0f);
        d.set(FilterParam::Param1, finiteOr(f.mOutBlack, 0.0f), finiteOr(f.mOutWhite, 1.0f), 0.0f, 0.0f);
    });
}

void uLevelCorrectFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("Input");
    list.add("mInBlack", RK_PT_F32, &mInBlack, this);
    list.add("mInWhite", RK_PT_F32, &mInWhite, this);
    list.add("mInputGamma", RK_PT_F32, &mInputGamma, this);
    list.addGroupEnd();
    list.addGroup("Output");
    list.add("mOutBlack", RK_PT_F32, &mOutBlack, this);
    list.add("mOutWhite", RK_PT_F32, &mOutWhite, this);
    list.addGroupEnd();
}

// ---- uContrastFilter

void uContrastFilter::render(FilterDraw& draw)
{
    drawMode(draw, "Contrast", [](FilterDraw& d, const uColorFilter& self) {
        // A non-finite contrast becomes 1, which leaves contrast unchanged.
        d.set(FilterParam::Param0, finiteOr(static_cast<const uContrastFilter&>(self).mContrast, 1.0f));
    });
}

void uContrastFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.add("mContrast", RK_PT_F32, &mContrast, this);
}
