// The exposure arithmetic of tone mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filter/tone_map_adaptation.h"

namespace {

constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// The adapted luminance sampled every half second for four seconds while the scene jumps from
// dark to bright and back, at `fps` frames a second (delta times in nominal 30ths of a second).
std::vector<f32> curve(const ToneMapExposure& e, f32 fps)
{
    const f32 step = 30.0f / fps;
    const u32 perSample = u32(std::lround(fps / 2.0f));
    std::vector<f32> out;
    f32 l = 1.0f;
    for (u32 sample = 0; sample < 8; ++sample) {
        const f32 measured = sample < 4 ? 20.0f : 0.5f;
        for (u32 i = 0; i < perSample; ++i)
            l = e.adapt(l, measured, step);
        out.push_back(l);
    }
    return out;
}

TEST(ToneMapAdaptation, TheSameExposureCurveAtAnyFrameRate)
{
    ToneMapExposure e;
    e.brightSensitivity = 0.05f;
    e.darkSensitivity = 0.1f;
    const std::vector<f32> slow = curve(e, 20.0f), fast = curve(e, 144.0f), nominal = curve(e, 30.0f);
    for (size_t i = 0; i < slow.size(); ++i) {
        EXPECT_NEAR(slow[i], fast[i], slow[i] * 1e-4f) << "after " << (i + 1) * 0.5f << " s";
        EXPECT_NEAR(slow[i], nominal[i], slow[i] * 1e-4f) << "after " << (i + 1) * 0.5f << " s";
    }
    // It did move: most of the way up within two seconds, then back down.
    EXPECT_GT(slow[3], 15.0f);
    EXPECT_LT(slow[7], 2.0f);
    // At the nominal rate one frame covers the sensitivity's part of the distance, as a per-frame
    // step would.
    EXPECT_NEAR(e.adapt(1.0f, 21.0f, 1.0f), 1.0f + 20.0f * 0.05f, 1e-5f);
}

TEST(ToneMapAdaptation, EdgesOfTheMeasurementAndTheLimits)
{
    ToneMapExposure e;
    // No number measured: towards 1 / mid grey.
    EXPECT_NEAR(e.adapt(1.0f, kNaN, 1.0f), 1.0f + (1.0f / 0.18f - 1.0f) * 0.05f, 1e-5f);
    EXPECT_NEAR(e.adapt(1.0f, std::numeric_limits<f32>::infinity(), 1.0f), 1.0f + (1.0f / 0.18f - 1.0f) * 0.05f, 1e-5f);
    // Sensitivities of 1: the clamped measurement itself.
    e.brightSensitivity = e.darkSensitivity = 1.0f;
    EXPECT_FLOAT_EQ(e.adapt(3.0f, 7.5f, 1.0f), 7.5f);
    EXPECT_FLOAT_EQ(e.adapt(3.0f, 500.0f, 1.0f), 50.0f);
    EXPECT_FLOAT_EQ(e.adapt(3.0f, 0.001f, 1.0f), 0.1f);
    // No time passed, or a broken step: no adaptation, only the clamp.
    EXPECT_FLOAT_EQ(e.adapt(3.0f, 7.5f, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(e.adapt(3.0f, 7.5f, kNaN), 3.0f);
    // The factor: 1 / max(mid grey x L, 0.001).
    EXPECT_FLOAT_EQ(e.factor(1.0f / 0.18f), 1.0f);
    EXPECT_FLOAT_EQ(e.factor(0.0f), 1000.0f);
}

TEST(ToneMapAdaptation, TheAdjustCurveRemapsInLogSpace)
{
    ToneMapExposure e;
    // The straight line changes nothing.
    for (f32 l : {0.1f, 1.0f, 7.0f, 50.0f})
        EXPECT_NEAR(e.adjust(l), l, l * 1e-5f);
    // A curve holding everything at its middle gives the luminance halfway in log space.
    for (RkCurvePoint& p : e.adjustCurve.points)
        p.y = 0.5f;
    const f32 middle = std::exp(0.5f * (std::log(51.0f) + std::log(1.1f))) - 1.0f;
    EXPECT_NEAR(e.adjust(0.3f), middle, 1e-4f);
    EXPECT_NEAR(e.adjust(40.0f), middle, 1e-4f);
    // Equal limits: no remapping.
    e.maxLuminance = e.minLuminance;
    EXPECT_FLOAT_EQ(e.adjust(0.3f), 0.3f);
}

TEST(ToneMapAdaptation, AMinimumOfMinusOneOrBelowCountsAsZero)
{
    ToneMapExposure e;
    e.brightSensitivity = e.darkSensitivity = 1.0f;
    for (RkCurvePoint& p : e.adjustCurve.points)
        p.y = 0.25f + 0.5f * p.x; // anything but the straight line, so the curve is evaluated
    for (f32 minimum : {-1.0f, -5.0f, -0.5f}) {
        e.minLuminance = minimum;
        const f32 l = e.adapt(2.0f, -3.0f, 1.0f);
        EXPECT_FLOAT_EQ(l, 0.0f) << minimum; // luminance is never below zero
        for (f32 x : {0.0f, 0.5f, 10.0f}) {
            const f32 adjusted = e.adjust(x);
            EXPECT_TRUE(std::isfinite(adjusted)) << minimum << " " << x;
            EXPECT_GE(adjusted, 0.0f);
            EXPECT_TRUE(std::isfinite(e.factor(adjusted)));
        }
    }
}

} // namespace
