#pragma once
// Decodes an ADPCM source for one voice while mixing: from the source's memory, or through the
// source's reads for one played from disk. A looping sound jumps from its loop end to its loop
// start: the 32 stored frames play first, then decoding resumes with the stored state.
#include "sound/adpcm_codec.h"
#include "sound/voice_resampler.h"

class rSoundSourceADPCM;

class AdpcmVoiceReader final : public FrameProvider {
public:
    AdpcmVoiceReader() = default;
    ~AdpcmVoiceReader() override { stop(); }
    AdpcmVoiceReader(const AdpcmVoiceReader&) = delete;
    AdpcmVoiceReader& operator=(const AdpcmVoiceReader&) = delete;

    // From the first frame. A source without data (a failed load) reads as finished silence.
    void start(const rSoundSourceADPCM& source);
    // Lets go of the source (a source read from disk closes its file when nobody reads).
    void stop();
    // Played to the end of a sound that does not loop.
    bool finished() const { return mFinished; }
    // The source frame the next fetched frame is.
    u64 position() const { return mNext; }

    bool ready(u32) override { return true; }
    void fetch(f32* const* planes, u32 frames) override;
    void discard(u32 frames) override;

private:
    template <bool Store> void decode(f32* const* planes, u32 frames);
    u32 byteAt(u64 byte);

    rSoundSourceADPCM* mpSource = nullptr;
    const u8* mpData = nullptr; // in memory; null when read through the source
    u64 mDataBytes = 0;
    u64 mDataOffset = 0;
    u32 mChannels = 1;
    u64 mEnd = 0; // loop end, or the sound's last frame + 1
    s64 mLoopStart = -1;
    u64 mNext = 0;
    u64 mNibble = 0;
    u32 mStored = 32; // index into the stored loop frames; 32: decoding
    bool mFinished = true;
    adpcm::ChannelState mState[snd::kMaxSourceChannels];
    // Disk reads in small pieces.
    u8 mBuffer[512] = {};
    u64 mBufferStart = 0;
    u32 mBufferBytes = 0;
};
