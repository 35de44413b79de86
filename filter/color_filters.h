#pragma once
// The colour filters: each maps every pixel's colour through one function (technique
// tLwFilterColorCorrect, shader/filter/color_correct.frag.glsl). Their defaults change nothing;
// scenes set the grade they want.
//   uHSVFilter          hue turned by mShiftHue degrees, saturation and value moved by
//                       mShiftSaturation and mShiftValue
//   uToneCurveFilter    each channel through mpToneCurveTexture (256 x 1; default
//                       "system\filter\NullToneCurve")
//   uColorSpaceFilter   a colour matrix: mMatrix (rows: red, green, blue and a constant row),
//                       then the hue turned by mAngle degrees about the grey axis, then the
//                       saturation scaled by mScale
//   uLevelCorrectFilter input levels mInBlack..mInWhite with mInputGamma, to mOutBlack..mOutWhite
//   uContrastFilter     contrast about mid grey by mContrast
#include "filter/filter.h"
#include "foundation/math_matrix.h"

class rTexture;

// The common part: one pass of a colour mode over the frame. Not a class of the registry: the
// colour filters are registered under uFilter.
class uColorFilter : public uFilter {
protected:
    // Draws the mode over the frame; the subclass has set its parameters in `setup`.
    void drawMode(FilterDraw& draw, const char* mode, void (*setup)(FilterDraw& draw, const uColorFilter& self));
};

class uHSVFilter : public uColorFilter {
    RK_CLASS(uHSVFilter)

public:
    void addProperties(RkPropertyList& list) override;
    f32 mShiftHue = 0.0f; // degrees
    f32 mShiftSaturation = 0.0f;
    f32 mShiftValue = 0.0f;

protected:
    void render(FilterDraw& draw) override;
};

class uToneCurveFilter : public uColorFilter {
    RK_CLASS(uToneCurveFilter)

public:
    ~uToneCurveFilter() override;
    void init() override;
    void addProperties(RkPropertyList& list) override;
    rTexture* mpToneCurveTexture = nullptr;

protected:
    void render(FilterDraw& draw) override;
};

class uColorSpaceFilter : public uColorFilter {
    RK_CLASS(uColorSpaceFilter)

public:
    void addProperties(RkPropertyList& list) override;
    // The matrix the shader applies (row vectors: colour x matrix).
    RkMatrix44 colorMatrix() const;
    f32 mAngle = 0.0f; // degrees
    f32 mScale = 1.0f;
    RkMatrix44 mMatrix;

protected:
    void render(FilterDraw& draw) override;
};

class uLevelCorrectFilter : public uColorFilter {
    RK_CLASS(uLevelCorrectFilter)

public:
    void addProperties(RkPropertyList& list) override;
    f32 mInBlack = 0.0f, mInWhite = 1.0f, mInputGamma = 1.0f;
    f32 mOutBlack = 0.0f, mOutWhite = 1.0f;

protected:
    void render(FilterDraw& draw) override;
};

class uContrastFilter : public uColorFilter {
    RK_CLASS(uContrastFilter)

public:
    void addProperties(RkPropertyList& list) override;
    f32 mContrast = 1.0f;

protected:
    void render(FilterDraw& draw) override;
};

// Colour matrices in row-vector form (colour x matrix), for the colour filters.
RkMatrix44 filterHueRotation(f32 degrees);
RkMatrix44 filterSaturation(f32 scale);
