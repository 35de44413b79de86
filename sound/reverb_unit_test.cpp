// The reverberation unit: its design from the settings, and where an impulse comes out.
#include "sound/reverb_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Reverb, DefaultDesignTapsCombsAndGains)
{
    const ReverbDesign d = designReverb(SoundReverbSettings{}, 0.0f, 0.0f, false);
    const s32 taps[] = {1468, 1814, 2851, 3542};
    const s32 combs[] = {1454, 1627, 2145, 2491};
    const f32 gains[] = {0.8112f, 0.7913f, 0.7344f, 0.6987f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d.taps[k], taps[k]) << k;
        EXPECT_EQ(d.combLength[k], combs[k]) << k;
        EXPECT_NEAR(d.combGain[k], gains[k], 1e-4f) << k;
    }
    EXPECT_EQ(d.lateDelay, 1920);
    EXPECT_FLOAT_EQ(d.allPassGain, 0.99f);
}

TEST(Reverb, SettingsAreClampedIncludingNonsense)
{
    SoundReverbSettings s;
    s.preDelay = 10.0f;       // P at most 200 ms
    s.lateDelay = 1.0f;       // E at most 100 ms
    s.time = 0.0f;            // T at least 100 ms
    s.size = 1000.0f;         // S at most 60
    s.allPassGain = 2.0f;     // at most 0.99
    s.wetShare = NAN;         // 0
    s.outputGain = -1.0f;     // 0
    const ReverbDesign d = designReverb(s, 0.0f, 0.0f, false);
    EXPECT_EQ(d.lateDelay, (100 + 200) * 48);
    EXPECT_EQ(d.combLength[0], s32(1.01f * 60 * 48));
    EXPECT_NEAR(d.combGain[0], std::pow(0.001, f64(d.combLength[0]) / (100.0 * 48)), 1e-5);
    EXPECT_FLOAT_EQ(d.allPassGain, 0.99f);
    EXPECT_EQ(d.wetShare, 0.0f);
    EXPECT_EQ(d.outputGain, 0.0f);
    EXPECT_EQ(designReverb(s, 0.0f, 0.0f, true).outputGain, 1.0f); // units 0 and 1 of bus 0
    // The variation pair moves the pre-delay and the size.
    const ReverbDesign varied = designReverb(SoundReverbSettings{}, 1.0f, 0.1f, false);
    EXPECT_EQ(varied.taps[0], s32(s32((1.01f - 1) * 30.5f * 96) + 35 * 48));
}

std::vector<f32> impulseResponse(SoundReverbUnit& unit, u32 length)
{
    std::vector<f32> out;
    alignas(16) f32 block[240];
    for (u32 n = 0; n < length; n += 240) {
        for (u32 i = 0; i < 240; ++i)
            block[i] = n + i == 0 ? 1.0f : 0.0f;
        f32* plane = block;
        unit.render(&plane, 1);
        out.insert(out.end(), block, block + 240);
    }
    return out;
}

TEST(Reverb, AnImpulseComesOutAtTheTapsThenThroughTheCombs)
{
    SoundReverbUnit early;
    SoundReverbSettings dry;
    dry.wetShare = 1.0f; // only the early reflections
    early.configure(designReverb(dry, 0.0f, 0.0f, false));
    const std::vector<f32> e = impulseResponse(early, 4800);
    for (u32 n = 0; n < e.size(); ++n) {
        const bool tap = n == 1468 || n == 1814 || n == 2851 || n == 3542;
        EXPECT_EQ(e[n], tap ? 0.25f : 0.0f) << n;
    }

    SoundReverbUnit late;
    SoundReverbSettings wet;
    wet.wetShare = 0.0f; // only the late part
    late.configure(designReverb(wet, 0.0f, 0.0f, false));
    const std::vector<f32> l = impulseResponse(late, 48000);
    u32 first = 0;
    while (first < l.size() && l[first] == 0.0f)
        ++first;
    EXPECT_EQ(first, 1920u + 1454u); // the late delay, then the shortest comb
    EXPECT_FLOAT_EQ(l[first], 0.99f * 0.99f * 0.25f); // each all-pass lets -a of its input through at once
    // It decays: the last tenth of a second is far quieter than the first.
    f64 head = 0, tail = 0;
    for (u32 n = first; n < first + 4800; ++n)
        head += l[n] * l[n];
    for (u32 n = 43200; n < 48000; ++n)
        tail += l[n] * l[n];
    EXPECT_LT(tail, head * 1e-3);
    for (f32 v : l)
        ASSERT_TRUE(std::isfinite(v));
}

} // namespace
