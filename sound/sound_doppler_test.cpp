// The Doppler shift and the pitch step it feeds: the limit, and every input that would make them
// infinite or undefined.
#include "sound/sound_doppler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sound/voice_resampler.h"

namespace {

TEST(Doppler, ShiftAndItsLimit)
{
    const f32 c = 340029.0f;
    // c + v = 0.05c is clamped to 0.1c, giving ratio 10.
    EXPECT_NEAR(dopplerShiftCents(-0.95f * c, c, 1.0f, 1.0f), 1200.0 * std::log2(10.0), 0.01); // +3986 cents
    // A closing speed above c still meets the same limit instead of a negative or zero divisor.
    EXPECT_NEAR(dopplerShiftCents(-5.0f * c, c, 1.0f, 1.0f), 3986.31f, 0.01f);
    // Ratio c / 0.5c = 2 gives one octave up.
    EXPECT_NEAR(dopplerShiftCents(-0.5f * c, c, 1.0f, 1.0f), 1200.0f, 0.01f);
    // Moving away at c gives approach 2c and ratio 0.5, one octave down.
    EXPECT_NEAR(dopplerShiftCents(c, c, 1.0f, 1.0f), -1200.0f, 0.01f);
    // Scalers 0.5 and 2 multiply to 1, so the result equals the unscaled shift.
    EXPECT_NEAR(dopplerShiftCents(-0.95f * c, c, 0.5f, 2.0f), 3986.31f, 0.01f); // scalers multiply
    struct Case {
        const char* what;
        f32 v, c, scaler;
    } silent[] = {{"scaler 0", -1000, c, 0}, {"negative scaler", -1000, c, -1},
                  {"speed of sound 0", -1000, 0, 1}, {"negative speed of sound", -1000, -c, 1},
                  {"speed of sound NaN", -1000, NAN, 1}, {"infinite speed", -INFINITY, c, 1}};
    // Each case breaks one guard in dopplerShiftCents and must give exactly 0.
    for (const Case& s : silent)
        EXPECT_EQ(dopplerShiftCents(s.v, s.c, s.scaler, 1.0f), 0.0f) << s.what;
}

TEST(Doppler, RadialSpeedNeedsTime)
{
    // 10 units in a frame at 30 fps lasting 1 nominal frame gives 300; a frame of 2 nominal frames
    // halves it.
    EXPECT_FLOAT_EQ(dopplerRadialSpeed(10.0f, 30.0f, 1.0f), 300.0f);
    EXPECT_FLOAT_EQ(dopplerRadialSpeed(10.0f, 30.0f, 2.0f), 150.0f);
    EXPECT_EQ(dopplerRadialSpeed(10.0f, 30.0f, 0.0f), 0.0f); // a frame of no time
    EXPECT_EQ(dopplerRadialSpeed(10.0f, 30.0f, -1.0f), 0.0f);
    EXPECT_EQ(dopplerRadialSpeed(10.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(dopplerRadialSpeed(10.0f, 30.0f, NAN), 0.0f);
    EXPECT_EQ(dopplerRadialSpeed(INFINITY, 30.0f, 1.0f), 0.0f);
}

TEST(Doppler, PitchStepsStayDefined)
{
    // No shift gives the base step. An octave up doubles it and an octave down halves it.
    EXPECT_EQ(VoiceResampler::stepFor(0.0f), 65536u);
    EXPECT_EQ(VoiceResampler::stepFor(1200.0f), 131072u);
    EXPECT_EQ(VoiceResampler::stepFor(-1200.0f), 32768u);
    // Non-finite cents fall back to the base step.
    EXPECT_EQ(VoiceResampler::stepFor(NAN), 65536u);
    EXPECT_EQ(VoiceResampler::stepFor(INFINITY), 65536u);
    EXPECT_EQ(VoiceResampler::stepFor(-INFINITY), 65536u);
    // Huge shifts clamp to kMaxStep upward and to 1 downward, so the step never reaches 0.
    EXPECT_EQ(VoiceResampler::stepFor(1e9f), VoiceResampler::kMaxStep);
    EXPECT_EQ(VoiceResampler::stepFor(-1e9f), 1u);
}

} // namespace
