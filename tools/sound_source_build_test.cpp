// Sound sources of the content tree: WAV and settings files into "sew", "sngw" and "envw" files
// that the loaders read back as described.
#include "tools/sound_source_build.h"

#include <gtest/gtest.h>

#include "foundation/memory_stream.h"
#include "sound/ogg_vorbis_reader.h"
#include "sound/sound_source_ogg.h"
#include "tools/sound_pcm.h"

namespace {

// Wraps the bytes in a memory stream and returns what the object's load reports.
template <class Source> bool load(Source& source, const std::vector<u8>& bytes)
{
    RkMemoryStream stream(bytes.data(), bytes.size());
    return source.load(stream);
}

// Copies one char per byte, since the builders take the WAV as a string.
std::string asText(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SoundSourceBuild, WavesAndSettingsBecomeSoundFiles)
{
    SoundPcm pcm;
    pcm.rate = 22050;
    pcm.channels = 2;
    // 2 * 5000 samples over two channels make the 5000 frames checked below.
    pcm.samples.assign(2 * 5000, 0.25f);
    const std::string wave = asText(writeWave16(pcm));

    std::vector<u8> effect;
    std::string error;
    // The trailing "# from here" shows that a comment after a value does not change loop_start.
    ASSERT_TRUE(buildAdpcmSoundSource("loop_start = 100 # from here\nloop_end = 4000\n", wave, effect, error)) << error;
    rSoundSourceSE se;
    ASSERT_TRUE(load(se, effect)) << se.lastError();
    EXPECT_EQ(se.mChannels, 2u);
    EXPECT_EQ(se.mSampleRate, 22050u);
    EXPECT_EQ(se.mTotalFrames, 5000u);
    EXPECT_EQ(se.mLoopStart, 100);
    EXPECT_EQ(se.mLoopEnd, 4000);

    std::vector<u8> music;
    ASSERT_TRUE(buildOggSoundSource("loop_start = 1000\nquality = 0.2\n", wave, music, error)) << error;
    rSoundSourceMusic sngw;
    ASSERT_TRUE(load(sngw, music)) << sngw.lastError();
    EXPECT_EQ(sngw.mTotalFrames, 5000u);
    EXPECT_EQ(sngw.mLoopStart, 1000);
    // Only loop_start is given, so the loop end loads as -1.
    EXPECT_EQ(sngw.mLoopEnd, -1);

    // Without a WAV the settings make the sound.
    std::vector<u8> tone;
    // With an empty WAV the length comes from seconds times rate: 0.5 * 32000 = 16000 frames.
    ASSERT_TRUE(buildOggSoundSource("tone = 440 660\nseconds = 0.5\nchannels = 6\nrate = 32000\n", "", tone, error))
        << error;
    rSoundSourceEnvironment envw;
    ASSERT_TRUE(load(envw, tone)) << envw.lastError();
    EXPECT_EQ(envw.mChannels, 6u);
    EXPECT_EQ(envw.mTotalFrames, 16000u);
    // No loop keys are given, so the loop start loads as -1.
    EXPECT_EQ(envw.mLoopStart, -1);
}

TEST(SoundSourceBuild, BadSourcesSayWhy)
{
    SoundPcm four;
    four.channels = 4;
    // 400 silent samples over four channels. Only the channel count makes this case fail.
    four.samples.assign(400, 0.0f);
    const std::string quad = asText(writeWave16(four));
    struct Case {
        const char* what;
        std::string settings, wave;
        const char* reason;
    } cases[] = {
        {"unknown key", "pitch = 3\n", "", "unknown key"},
        {"nothing to make", "seconds = 1\n", "", "needs tone or noise"},
        {"no length", "tone = 440\n", "", "needs seconds"},
        {"tone above half the rate", "tone = 30000\nseconds = 1\n", "", "below half the rate"},
        {"loop shorter than 32 frames", "tone = 440\nframes = 100\nloop_start = 10\nloop_end = 20\n", "", "shorter than 32"},
        {"loop end without start", "tone = 440\nframes = 100\nloop_end = 20\n", "", "loop_end without loop_start"},
        {"loop beyond the sound", "tone = 440\nframes = 100\nloop_start = 100\n", "", "outside"},
        {"four channels", "", quad, "1, 2 or 6"},
        {"not a WAV", "", "RIFF....JUNK", "not a RIFF WAVE"},
    };
    // Every case must fail, and its error must contain the reason fragment. The case name labels
    // any failure.
    for (const Case& c : cases) {
        std::vector<u8> out;
        std::string error;
        EXPECT_FALSE(buildAdpcmSoundSource(c.settings, c.wave, out, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
