#pragma once
// uColorCorrectFilter: a colour grade in three steps. "LinearCorrector": the colour times
// mCorrector (row vectors: colour x matrix, the fourth row added). "ToneCurve": mGamma, and with
// "ToneCurveRGB" on, the user's tone-map texture mpToneMap (256 x 1) afterwards.
// "ChannelToneCurve": a curve per channel (mToneCurveR, mToneCurveG, mToneCurveB, 0..1 to 0..1).
// Gamma and the channel curves are baked into one 256 x 1 texture whenever they change.
#include "filter/filter.h"
#include "foundation/math_hermite_curve.h"
#include "foundation/math_matrix.h"

class rTexture;

class uColorCorrectFilter : public uFilter {
    RK_CLASS(uColorCorrectFilter)

public:
    ~uColorCorrectFilter() override;
    void addProperties(RkPropertyList& list) override;

    // The baked curve's value of channel `channel` (0 red, 1 green, 2 blue) at `v` (0..1).
    f32 curveValue(u32 channel, f32 v) const;

    RkMatrix44 mCorrector;
    bool mToneCurveRGB = false;
    f32 mGamma = 1.0f;
    rTexture* mpToneMap = nullptr;
    RkHermiteCurve mToneCurveR = RkHermiteCurve::identity();
    RkHermiteCurve mToneCurveG = RkHermiteCurve::identity();
    RkHermiteCurve mToneCurveB = RkHermiteCurve::identity();

protected:
    void render(FilterDraw& draw) override;

private:
    // The baked curve texture, made again when gamma or a curve changed.
    cTrans::Texture* curveTexture();

    cTrans::Texture* mpCurve = nullptr;
    f32 mBakedGamma = 0.0f;
    RkHermiteCurve mBaked[3] = {};
};
