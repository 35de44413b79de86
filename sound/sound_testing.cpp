/*
 * Builds test audio and a sound system that can be stepped. Sine PCM is written into ADPCM or Ogg
 * Vorbis sources that are held together with their bytes, and plain decoders give samples to
 * compare against. The fixture's system runs on a fake clock, has no threads and renders blocks
 * only when frame() asks.
 */
#include "sound/sound_testing.h"

#include <cmath>

#include "sound/fwse_format.h"
#include "sound/ogg_vorbis_reader.h"

namespace soundtest {

SoundPcm sine(u32 frames, u32 channels, u32 rate, f32 hz, f32 amplitude)
{
    SoundPcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.samples.resize(size_t(frames) * channels);
    for (u32 f = 0; f < frames; ++f)
        for (u32 c = 0; c < channels; ++c)
            pcm.samples[size_t(f) * channels + c] =
                amplitude * f32(std::sin(2.0 * 3.14159265358979 * hz * (1.0 + 0.25 * c) * f / rate));
    return pcm;
}

Held<rSoundSourceSE> adpcmSource(const SoundPcm& pcm, s64 loopStart, s64 loopEnd)
{
    Held<rSoundSourceSE> held;
    std::string error;
    EXPECT_TRUE(writeFwse(pcm, loopStart, loopEnd, held.bytes, error)) << error;
    EXPECT_TRUE(held.load()) << held.source->lastError();
    return held;
}

Held<rSoundSourceMusic> musicSource(const SoundPcm& pcm, s64 loopStart, s64 loopEnd)
{
    Held<rSoundSourceMusic> held;
    std::string error;
    OggWriteOptions options;
    options.loopStart = loopStart;
    options.loopEnd = loopEnd;
    EXPECT_TRUE(writeOggVorbis(pcm, options, held.bytes, error)) << error;
    EXPECT_TRUE(held.load()) << held.source->lastError();
    return held;
}

std::vector<f32> decodeAdpcm(const std::vector<u8>& file)
{
    fwse::Header h;
    std::string error, warning;
    // The file size is passed twice, as the bytes at hand and as the whole file.
    EXPECT_TRUE(fwse::parseHeader(file.data(), file.size(), file.size(), h, error, warning)) << error;
    std::vector<f32> out(size_t(h.frames) * h.channels);
    // One running decoder state per channel. Frames are decoded in order from the first, since
    // each decode updates that channel's state.
    adpcm::ChannelState state[6];
    const u8* data = file.data() + h.dataOffset;
    for (u64 f = 0; f < h.frames; ++f)
        for (u32 c = 0; c < h.channels; ++c)
            out[f * h.channels + c] =
                f32(adpcm::decode(state[c], adpcm::nibbleAt(data, adpcm::nibbleIndex(f, h.channels, c)))) *
                adpcm::kSampleScale;
    return out;
}

std::vector<f32> decodeOgg(rSoundSource& source)
{
    OggVorbisReader reader;
    std::string error;
    EXPECT_TRUE(reader.open(source, error)) << error;
    std::vector<f32> out;
    f32** planes = nullptr;
    // Each read fills one plane per channel with up to 1024 frames; they are interleaved until
    // read returns 0 or less.
    for (long got; (got = reader.read(planes, 1024)) > 0;)
        for (long i = 0; i < got; ++i)
            for (u32 c = 0; c < reader.channels(); ++c)
                out.push_back(planes[c][i]);
    return out;
}

void SoundFixture::make(u32 channels, f32 frameMs)
{
    sSoundN::Options options;
    options.clock = &clock;
    options.output = sSoundN::Output::Given;
    options.givenOutput = new CaptureOutput(channels, &captured);
    options.manualPacing = true;
    options.threads = false;
    sound = std::make_unique<sSoundN>(options);
    // Pacing is manual and there are no threads, so audio is produced only by renderBlocks in
    // frame().
    sound->setFixedFrameTime(frameMs);
    mFrameMs = frameMs;
}

void SoundFixture::frame()
{
    sound->move();
    // Blocks are counted at 5 ms each, and the fraction carries over. A 1000/30 ms frame owes 6.67
    // blocks, so successive frames render 6, 7, then 7, and the total stays in step with time.
    mBlocksOwed += mFrameMs / 5.0;
    const u32 blocks = u32(mBlocksOwed);
    mBlocksOwed -= blocks;
    sound->renderBlocks(blocks);
}

SoundVoiceSetup SoundFixture::setupFor(rSoundSource& source)
{
    // Only the source is set; every other field keeps its default.
    SoundVoiceSetup setup;
    setup.source = &source;
    return setup;
}

} // namespace soundtest
