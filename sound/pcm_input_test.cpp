// The external PCM input: fill tracking, refusal when full, silence when empty, sample widths.
#include "sound/pcm_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace snd;

struct Bus {
    alignas(16) f32 c[kBusChannels][kBlockFrames] = {};
};

TEST(PcmInput, RefusesWhenFullAndPlaysSilenceWhenEmpty)
{
    PcmInput input;
    EXPECT_TRUE(input.acquire(7, 2, 16));
    EXPECT_FALSE(input.acquire(8, 2, 16)); // one owner at a time
    std::vector<s16> chunk(4800 * 2, 1000);
    EXPECT_EQ(input.write(8, chunk.data(), chunk.size() * 2), 0u); // not the owner
    size_t written = 0;
    while (size_t n = input.write(7, chunk.data(), chunk.size() * 2))
        written += n;
    EXPECT_GT(written, PcmInput::kRingBytes - chunk.size() * 2);
    EXPECT_LE(written, PcmInput::kRingBytes);
    EXPECT_EQ(input.queuedBytes(), written);

    Bus bus;
    input.mixBlock(bus.c); // not started: nothing taken
    EXPECT_EQ(input.queuedBytes(), written);
    input.start(7);
    input.mixBlock(bus.c);
    EXPECT_EQ(input.queuedBytes(), written - kBlockFrames * 4);
    EXPECT_FLOAT_EQ(bus.c[kFrontLeft][0], 1000.0f / 32768.0f);
    EXPECT_EQ(input.write(7, chunk.data(), kBlockFrames * 4), kBlockFrames * 4); // room again

    // Drained, then a short block: the rest of it is silence, and nothing more is taken.
    while (input.queuedBytes() > 0)
        input.mixBlock(bus.c);
    EXPECT_EQ(input.write(7, chunk.data(), 100 * 4), 400u);
    Bus last;
    input.mixBlock(last.c);
    EXPECT_EQ(input.queuedBytes(), 0u);
    EXPECT_NE(last.c[kFrontLeft][99], 0.0f);
    EXPECT_EQ(last.c[kFrontLeft][100], 0.0f);
    Bus empty;
    input.mixBlock(empty.c);
    EXPECT_EQ(empty.c[kFrontLeft][0], 0.0f);

    // A partial frame is not taken; a stop drops what was queued; release frees it.
    EXPECT_EQ(input.write(7, chunk.data(), 6), 4u);
    input.stop(7);
    EXPECT_EQ(input.queuedBytes(), 0u);
    input.release(7);
    EXPECT_TRUE(input.acquire(8, 2, 16));
}

TEST(PcmInput, SampleWidths)
{
    struct Case {
        u32 bits;
        std::vector<u8> frame; // one mono sample
        f32 value;
    } cases[] = {{16, {0x00, 0xC0}, -0.5f},
                 {24, {0x00, 0x00, 0x40}, 0.5f},
                 {32, {0, 0, 0, 0}, 0.25f},
                 {8, {0x7F}, 0.0f}}; // other widths play silence
    std::memcpy(cases[2].frame.data(), &cases[2].value, 4);
    for (const Case& c : cases) {
        PcmInput input;
        ASSERT_TRUE(input.acquire(1, 1, c.bits));
        std::vector<u8> block;
        for (u32 i = 0; i < kBlockFrames; ++i)
            block.insert(block.end(), c.frame.begin(), c.frame.end());
        EXPECT_EQ(input.write(1, block.data(), block.size()), block.size()) << c.bits;
        input.setVolume(1, 127);
        input.start(1);
        Bus bus;
        input.mixBlock(bus.c);
        EXPECT_FLOAT_EQ(bus.c[kCentre][kBlockFrames - 1], c.value) << c.bits; // mono plays from the centre
        EXPECT_EQ(input.queuedBytes(), 0u) << c.bits;
    }
}

} // namespace
