// The equalisers: four-at-a-time biquads against the plain recursion, and the unit's rules for
// bands, bypass and its published members.
#include "sound/multiband_eq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using EQ = sSoundN::MultiBandEQUnit;

std::vector<f32> noise(u32 count)
{
    std::vector<f32> v(count);
    u32 x = 12345;
    for (f32& s : v) {
        x = x * 1664525u + 1013904223u;
        s = f32(x >> 8) / f32(1 << 24) - 0.5f;
    }
    return v;
}

TEST(Equaliser, FourAtATimeMatchesTheRecursion)
{
    struct Case {
        BiquadType type;
        f32 frequency, q, gain;
    } cases[] = {{BiquadType::Peaking, 1000, 2.0f, 9}, {BiquadType::LowShelf, 150, 1, -6},
                 {BiquadType::HighPass, 80, 1, 0},     {BiquadType::HighShelf, 6000, 1, 4},
                 {BiquadType::LowPass, 30000, 1, 0},  {BiquadType::Peaking, 500, 0.0f, 3}};
    for (const Case& c : cases) {
        const BiquadCoefficients k = designBiquad(c.type, c.frequency, c.q, c.gain);
        alignas(16) f32 fast[960];
        std::vector<f32> input = noise(960), slow = input;
        std::copy(input.begin(), input.end(), fast);
        Biquad4 filter;
        filter.set(k);
        for (u32 at = 0; at < 960; at += 240)
            filter.process(fast + at, 240);
        f32 state[4] = {};
        Biquad4::processScalar(k, state, slow.data(), 960);
        for (u32 i = 0; i < 960; ++i)
            ASSERT_NEAR(fast[i], slow[i], 1e-4f * std::max(1.0f, std::fabs(slow[i]))) << int(c.type) << " sample " << i;
    }
    // A peaking band at 0 dB passes the signal; a low-pass far up passes low tones almost alike.
    const BiquadCoefficients flat = designBiquad(BiquadType::Peaking, 1000, 1, 0);
    EXPECT_NEAR(flat.b0, 1.0f, 1e-6f);
    EXPECT_NEAR(flat.b1, flat.a1, 1e-6f);
    EXPECT_NEAR(flat.b2, flat.a2, 1e-6f);
}

TEST(Equaliser, BandsBypassAndState)
{
    EQ eq;
    EXPECT_FALSE(eq.mEnable);
    EXPECT_FALSE(eq.anyBandEnabled());
    EXPECT_FLOAT_EQ(eq.band(EQ::LOW).frequency, 100.0f);
    EXPECT_FLOAT_EQ(eq.band(EQ::HIGH).frequency, 4000.0f);
    EXPECT_FLOAT_EQ(eq.band(EQ::MID_LOW).q, 0.70710677f);

    EQ::BandSettings shelf{true, 3, 4000.0f, 0.7f, 6.0f};
    EXPECT_FALSE(eq.setBand(EQ::LOW, shelf)); // a high shelf on the low band is refused
    EXPECT_FALSE(eq.setBand(EQ::MID_LOW, shelf));
    EXPECT_TRUE(eq.setBand(EQ::HIGH, shelf));
    eq.setEnable(true);

    alignas(16) f32 a[240], b[240];
    const std::vector<f32> input = noise(240);
    auto run = [&](f32* buffer) {
        std::copy(input.begin(), input.end(), buffer);
        f32* plane = buffer;
        eq.render(&plane, 1);
    };
    run(a);
    EXPECT_NE(a[10], input[10]);
    eq.setBypass(true);
    run(b);
    EXPECT_EQ(b[10], input[10]);
    // Bypass cleared the state: switched back on, the unit starts as a fresh one would.
    eq.setBypass(false);
    run(b);
    for (u32 i = 0; i < 240; ++i)
        EXPECT_EQ(a[i], b[i]) << i;

    // The published members reach the bands.
    RkPropertyList list;
    eq.addProperties(list);
    EXPECT_EQ(list.findEntry("MidLowType"), nullptr); // the middle bands are always peaking
    RkProperty* frequency = list.findEntry("LowFreq", RK_PT_F32);
    ASSERT_NE(frequency, nullptr);
    EXPECT_TRUE(frequency->set(250.0f));
    EXPECT_FLOAT_EQ(eq.band(EQ::LOW).frequency, 250.0f);
    RkProperty* type = list.findEntry("HighType", RK_PT_U32);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->set(u32(4)));
    EXPECT_EQ(eq.band(EQ::HIGH).type, 4u);
    EXPECT_TRUE(type->set(u32(1)));
    EXPECT_EQ(eq.band(EQ::HIGH).type, 4u); // low shelf is not a high band's
}

} // namespace
