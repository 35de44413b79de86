// Panning: directions, speaker weights, the interior spread, centre volume, power compensation
// and the stereo down-mix.
#include "sound/sound_panning.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace snd;

// For example, (1, 0, -1) gives atan2(-1, 1) = -pi/4, so 4096 + 512 + 1024 = 5632, which wraps to
// 1536, halfway between ahead and right.
TEST(Panning, DirectionsOfPoints)
{
    struct Case {
        RkVec3 p;
        f32 angle;
    } cases[] = {{{0, 0, -1}, 1024}, {{1, 0, 0}, 2048},    {{0, 0, 1}, 3072},      {{-1, 0, 0}, 0},
                 {{0, 5, 0}, 1024},  {{NAN, 0, 1}, 1024}, {{INFINITY, 0, 0}, 1024}, {{1, 0, -1}, 1536}};
    for (const Case& c : cases)
        EXPECT_NEAR(soundDirectionAngle(c.p), c.angle, 0.01f) << c.p.x << " " << c.p.y << " " << c.p.z;
    // Left (0) and right (2048) both fold to halfway between ahead and behind.
    EXPECT_FLOAT_EQ(soundDirectionalPosition(1024), 0.0f);
    EXPECT_FLOAT_EQ(soundDirectionalPosition(3072), 1.0f);
    EXPECT_FLOAT_EQ(soundDirectionalPosition(0), 0.5f);
    EXPECT_FLOAT_EQ(soundDirectionalPosition(2048), 0.5f);
}

TEST(Panning, WeightsByDirectionAsATable)
{
    const SpeakerLayout l; // the "Default" angles: 512, 1536, 2560, 3584
    struct Case {
        const char* what;
        f32 angle;
        f32 w[6]; // FL FR C LFE RL RR
    } cases[] = {
        {"ahead (pan 64)", 64 * 16, {0, 0, 1, 0, 0, 0}},
        {"front left", 512, {1, 0, 0, 0, 0, 0}},
        {"between front left and centre", 768, {0.5f, 0, 0.5f, 0, 0, 0}},
        {"right", 2048, {0, 0.5f, 0, 0, 0, 0.5f}},
        {"behind", 3072, {0, 0, 0, 0, 0.5f, 0.5f}},
        {"left, across 0", 0, {0.5f, 0, 0, 0, 0.5f, 0}},
        {"just past 0", 4095, {0.5f - 1 / 1024.0f, 0, 0, 0, 0.5f + 1 / 1024.0f, 0}},
    };
    // Angle 4095 is not below frontLeft, so it stays on the RL -> FL + 4096 segment with t =
    // 511/1024, giving RL 513/1024 and FL 511/1024.
    for (const Case& c : cases) {
        const SpeakerWeights w = speakerWeights(l, c.angle);
        for (u32 ch = 0; ch < 6; ++ch)
            EXPECT_NEAR(w.w[ch], c.w[ch], 1e-5f) << c.what << " channel " << ch;
    }
    // Puts the fronts a sixth of a half turn (30 degrees) from ahead and the rears 0.611111 of it
    // (110 degrees).
    const SpeakerLayout itu = speakerLayoutFrom(0.1666667f, 0.1666667f, 0.611111f, 0.611111f);
    EXPECT_NEAR(itu.frontLeft, 1024 - 2048 / 6.0f, 0.01f);
    EXPECT_NEAR(itu.rearRight, 1024 + 0.611111f * 2048, 0.01f);
}

TEST(Panning, InteriorCentreAndCompensation)
{
    const SpeakerLayout l;
    // At the listener the sound is everywhere alike.
    SpeakerWeights at = speakerWeights(l, 1024);
    // At 1024 the pair is FL (0) and C (1). Both become 0.295, leaving 1.475 - 0.59 = 0.885 to be
    // split equally over the other three speakers.
    spreadInterior(l, 1024, 0.0f, at);
    for (u32 ch : {kFrontLeft, kFrontRight, kCentre, kRearLeft, kRearRight})
        EXPECT_NEAR(at.w[ch], 0.295f, 1e-5f) << ch;
    EXPECT_EQ(at.w[kLowFrequency], 0.0f);
    // Halfway in, the total is halfway to 1.475.
    SpeakerWeights half = speakerWeights(l, 2048);
    // Angle 2048 starts from FR 0.5 and RR 0.5, a sum of 1, which leads to the expected 1.2375.
    spreadInterior(l, 2048, 0.5f, half);
    f32 total = 0;
    for (f32 w : half.w)
        total += w;
    EXPECT_NEAR(total, 1.0f + 0.475f * 0.5f, 1e-5f);

    SpeakerWeights centre = speakerWeights(l, 1024);
    applyCentreVolume(0.0f, centre);
    EXPECT_FLOAT_EQ(centre.w[kCentre], 0.0f);
    EXPECT_FLOAT_EQ(centre.w[kFrontLeft], 0.5f);
    EXPECT_FLOAT_EQ(centre.w[kFrontRight], 0.5f);

    // The 1e-4 lifts each weight just above i/127, so that truncating 127 w lands on index i.
    struct Level {
        f32 weight, t;
    } levels[] = {{32 / 127.0f + 1e-4f, 0.074246f}, {64 / 127.0f + 1e-4f, 0.105f}, {100 / 127.0f + 1e-4f, 0.066611f},
                  {1.0f, 0.0f},  {5.0f, 0.0f},  {-1.0f, 0.0f}, {NAN, 0.0f}};
    for (const Level& c : levels)
        EXPECT_FLOAT_EQ(powerCompensationAt(c.weight), c.t) << c.weight;

    // A full front speaker gains nothing; the front is quieter when the centre is used.
    const SpeakerWeights ahead = panDirection(l, 1024, 10.0f, 0.0f, 127.0f);
    EXPECT_FLOAT_EQ(ahead.w[kCentre], 0.82f);
    // At 2048 the centre is unused, so the front weight is not scaled and only gains t(63).
    const SpeakerWeights right = panDirection(l, 2048, 10.0f, 0.0f, 127.0f);
    EXPECT_FLOAT_EQ(right.w[kFrontRight], 0.5f + powerCompensationAt(0.5f));
}

TEST(Panning, StereoDownMixAsATable)
{
    struct Case {
        u32 channel;
        f32 left, right;
    } cases[] = {{kFrontLeft, 1, 0}, {kFrontRight, 0, 1}, {kCentre, 0.7f, 0.7f},
                 {kLowFrequency, 0, 0}, {kRearLeft, 0.87f, 0.49f}, {kRearRight, 0.49f, 0.87f}};
    for (const Case& c : cases) {
        // A unit signal on one channel at a time reads back that channel's down-mix coefficients.
        f32 bus[6] = {};
        bus[c.channel] = 1.0f;
        EXPECT_FLOAT_EQ(StereoDownMix::left(bus), c.left) << c.channel;
        EXPECT_FLOAT_EQ(StereoDownMix::right(bus), c.right) << c.channel;
    }
}

} // namespace
