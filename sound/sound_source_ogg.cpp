/*
 * Parses the Ogg Vorbis header that all Ogg kinds share, and registers them; the music and
 * environment kinds are registered under the ADPCM class. parseOggVorbis opens a reader that reads
 * through this source, so it works from memory or from disk. It refuses channel counts other than
 * 1, 2 or 6, rates outside 1000 to 192000 Hz and streams of unknown length, then fills the fields
 * and takes the loop from the stream's comments.
 */
#include "sound/sound_source_ogg.h"

#include "sound/ogg_vorbis_reader.h"

RK_REGISTER_CLASS(rSoundSourceOggVorbis, rSoundSource)
RK_REGISTER_CLASS(rSoundSourceMusic, rSoundSourceADPCM)
RK_REGISTER_CLASS(rSoundSourceMusicInterMediate, rSoundSourceMusic)
RK_REGISTER_CLASS(rSoundSourceEnvironment, rSoundSourceADPCM)
RK_REGISTER_CLASS(rSoundSourceEnvironmentInterMediate, rSoundSourceEnvironment)

bool rSoundSource::parseOggVorbis()
{
    OggVorbisReader reader;
    std::string error;
    if (!reader.open(*this, error)) {
        fail(error);
        return false;
    }
    const u32 channels = reader.channels(), rate = reader.rate();
    const s64 frames = reader.totalFrames();
    if (channels != 1 && channels != 2 && channels != 6) {
        fail(std::to_string(channels) + " channels (1, 2 or 6 are played)");
        return false;
    }
    // Example: a 500 Hz stream fails here with its rate in the message.
    if (rate < 1000 || rate > 192000) {
        fail("sample rate " + std::to_string(rate) + " Hz is outside 1000 to 192000");
        return false;
    }
    if (frames <= 0) {
        fail("the stream's length cannot be read");
        return false;
    }
    mChannels = channels;
    mFormat = 0;
    mSampleRate = rate;
    mBitRate = reader.nominalBitRate();
    mTotalFrames = u64(frames);
    mDuration = f32(reader.totalSeconds());
    // The whole file counts as data, matching dataOffset() of 0 for these kinds.
    mDataSize = mFileSize;
    // Both start at -1, so a stream that gives no loop comments passes no loop to takeLoop.
    s64 start = -1, end = -1;
    reader.loopComments(start, end);
    takeLoop(start, end);
    return true;
}
