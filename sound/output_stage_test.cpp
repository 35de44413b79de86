// The output stage: conversion that saturates, the stereo down-mix and the limiter.
#include "sound/output_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace snd;

TEST(OutputStage, ConversionSaturatesAndDropsNaN)
{
    struct Case {
        f32 sample;
        s16 out;
    } cases[] = {{0.0f, 0},         {0.5f, 16383},      {-0.5f, -16383},   {1.0f, 32767},     {-1.0f, -32767},
                 {1.5f, 32767},     {-7.0f, -32767},    {NAN, 0},          {INFINITY, 32767}, {-INFINITY, -32767},
                 {1e30f, 32767}};
    for (const Case& c : cases)
        EXPECT_EQ(OutputStage::toPcm16(c.sample), c.out) << c.sample;
}

TEST(OutputStage, QuietBlocksPassUnscaledLoudOnesAreLimited)
{
    alignas(16) f32 bus[kBusChannels][kBlockFrames] = {};
    for (u32 i = 0; i < kBlockFrames; ++i) {
        bus[kFrontLeft][i] = 0.5f * std::sin(i * 0.1f);
        bus[kRearRight][i] = 0.2f;
    }
    OutputStage stage;
    std::vector<s16> out(kBlockFrames * 2);
    stage.render(bus, 2, out.data());
    for (u32 i = 0; i < kBlockFrames; ++i) {
        EXPECT_EQ(out[2 * i], OutputStage::toPcm16(bus[kFrontLeft][i] + 0.49f * 0.2f)) << i;
        EXPECT_EQ(out[2 * i + 1], OutputStage::toPcm16(0.87f * 0.2f)) << i;
    }
    EXPECT_EQ(stage.currentScale(), 1.0f);

    // Twice the threshold: ramped down over 48 samples, then held at threshold / peak.
    for (u32 i = 0; i < kBlockFrames; ++i)
        bus[kFrontLeft][i] = bus[kRearRight][i] = 0.0f;
    for (u32 i = 0; i < kBlockFrames; ++i)
        bus[kCentre][i] = 1.8f / 0.7f;
    stage.render(bus, 2, out.data());
    EXPECT_FLOAT_EQ(stage.currentScale(), 0.5f);
    EXPECT_EQ(out[0], 32767);                      // the ramp starts at the old scale, saturated
    EXPECT_NEAR(out[2 * 100], 0.9f * 32767, 1.0f); // past the ramp, at the threshold
    for (u32 i = 1; i < kBlockFrames; ++i)
        EXPECT_LE(out[2 * i], out[2 * (i - 1)]) << i;

    // Six channels keep their own samples.
    std::vector<s16> six(kBlockFrames * 6);
    OutputStage surround;
    for (u32 c = 0; c < kBusChannels; ++c)
        for (u32 i = 0; i < kBlockFrames; ++i)
            bus[c][i] = 0.1f * f32(c);
    surround.render(bus, 6, six.data());
    for (u32 c = 0; c < kBusChannels; ++c)
        EXPECT_EQ(six[6 * 7 + c], OutputStage::toPcm16(0.1f * f32(c))) << c;
}

} // namespace
