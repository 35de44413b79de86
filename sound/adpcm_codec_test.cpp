// The ADPCM code: the decoder's arithmetic, the encoder's accuracy through the file writer, and
// the data layout of every channel count.
#include "sound/adpcm_codec.h"

#include <cmath>

#include "sound/fwse_format.h"
#include "sound/sound_testing.h"

namespace {

TEST(AdpcmCodec, DecodesTheSymmetricCode)
{
    adpcm::ChannelState s;
    EXPECT_EQ(adpcm::decode(s, 15), 105); // +15 x step[0] = 7
    EXPECT_EQ(s.index, 8);
    EXPECT_EQ(adpcm::decode(s, 0), 105 - 15 * 16); // -15 x step[8] = 16
    EXPECT_EQ(s.index, 16);

    // A stream pushing one way forever stays inside the 16-bit range (times 15) and the table.
    adpcm::ChannelState up, down;
    for (int i = 0; i < 1000; ++i) {
        adpcm::decode(up, 15);
        adpcm::decode(down, 0);
    }
    EXPECT_EQ(up.predictor, adpcm::kPredictorMax);
    EXPECT_EQ(down.predictor, adpcm::kPredictorMin);
    EXPECT_EQ(up.index, adpcm::kMaxIndex);
    adpcm::ChannelState quiet;
    for (int i = 0; i < 100; ++i)
        adpcm::decode(quiet, 7); // the smallest step down, repeatedly
    EXPECT_EQ(quiet.index, 0);
}

TEST(AdpcmCodec, RoundTripStaysWithinOneStep)
{
    // Each decoded sample lies within one step of its target: the codes are two steps apart.
    struct Case {
        const char* what;
        SoundPcm pcm;
    } cases[] = {{"mono", soundtest::sine(4001, 1, 44100, 440.0f)},
                 {"stereo", soundtest::sine(3000, 2, 48000, 1000.0f, 0.8f)},
                 {"six channels", soundtest::sine(2000, 6, 32000, 220.0f, 0.3f)}};
    for (const Case& c : cases) {
        std::vector<u8> file;
        std::string error;
        ASSERT_TRUE(writeFwse(c.pcm, -1, -1, file, error)) << error;
        EXPECT_EQ(file.size(), fwse::kHeaderSize + adpcm::dataBytesFor(c.pcm.frames(), c.pcm.channels)) << c.what;
        const std::vector<f32> decoded = soundtest::decodeAdpcm(file);
        ASSERT_EQ(decoded.size(), c.pcm.samples.size()) << c.what;
        adpcm::ChannelState states[6];
        const u8* data = file.data() + fwse::kHeaderSize;
        f64 signal = 0, noise = 0;
        for (u64 f = 0; f < c.pcm.frames(); ++f) {
            for (u32 ch = 0; ch < c.pcm.channels; ++ch) {
                const size_t i = f * c.pcm.channels + ch;
                const f32 step = f32(adpcm::kStepTable[states[ch].index]) * adpcm::kSampleScale;
                adpcm::decode(states[ch], adpcm::nibbleAt(data, adpcm::nibbleIndex(f, c.pcm.channels, ch)));
                const f32 error = std::fabs(decoded[i] - c.pcm.samples[i]);
                if (f > 64) { // past the first samples, where the step is still growing
                    ASSERT_LE(error, step + 1.0f / 32768.0f) << c.what << " frame " << f << " channel " << ch;
                }
                signal += c.pcm.samples[i] * c.pcm.samples[i];
                noise += error * error;
            }
        }
        EXPECT_GT(10.0 * std::log10(signal / noise), 20.0) << c.what; // 4 bits a sample
    }
}

TEST(AdpcmCodec, OddMonoFramesLeaveTheLastLowNibbleUnused)
{
    SoundPcm pcm = soundtest::sine(5, 1, 48000, 3000.0f);
    std::vector<u8> file;
    std::string error;
    ASSERT_TRUE(writeFwse(pcm, -1, -1, file, error)) << error;
    ASSERT_EQ(file.size(), fwse::kHeaderSize + 3);
    EXPECT_EQ(file.back() & 15, 0); // the fifth frame is the last byte's high nibble
    EXPECT_EQ(soundtest::decodeAdpcm(file).size(), 5u);
}

} // namespace
