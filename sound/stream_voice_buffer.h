#pragma once
// The decode buffer of a stream voice: per channel a float ring in two halves. The streaming
// thread decodes a half when asked; the mixer plays from the other. Three values are shared: the
// half being played (the mixer's), a refill request and a filled flag (under the decode lock).
//
// Mixer: when a block's frames reach into the half it is not playing, it switches only once that
// half is filled, and then asks for the half it left to be refilled; until then the voice renders
// nothing and keeps its place. Streaming thread: a requested half is decoded whole, looping back
// to the loop start at the loop end, silence after the end of a sound that does not loop.
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "sound/ogg_vorbis_reader.h"
#include "sound/sound_loop.h"
#include "sound/voice_resampler.h"

class rSoundSource;

class StreamVoiceBuffer final : public FrameProvider {
public:
    static constexpr u32 kHalfFrames = 16384; // 341 ms at 48 kHz
    static constexpr u32 kRingFrames = 2 * kHalfFrames;
    static constexpr s32 kNone = -1;

    // `memory` holds kRingFrames x 6 floats; `decodeLock` is the system's decode lock.
    void init(f32* memory, std::mutex* decodeLock);

    // Main thread, with the voice inactive in the mixer and the stream-voice lock held: a new
    // sound (the decoder opens on the streaming thread), play and ring positions at 0, half 0
    // requested.
    void start(rSoundSource* source, SoundLoop loop);
    // Closes the decoder; the voice must be inactive in the mixer.
    void stop();

    // Streaming thread (stream-voice lock held): decodes the half that was asked for, if any.
    // True when a half was filled.
    bool service();
    // Whether a half waits to be decoded.
    bool refillPending() const;
    // Whether the first half has been decoded since the start (a prepared voice may sound).
    bool primed() const { return mPrimed.load(std::memory_order_acquire); }
    bool decoderFailed() const { return mFailed.load(std::memory_order_acquire); }

    // Mixer: FrameProvider over the ring; the refill of a half left behind is asked for once the
    // block has copied its frames.
    bool ready(u32 frames) override;
    void fetch(f32* const* planes, u32 frames) override;
    void discard(u32 frames) override;
    void blockDone() override;
    // Whether the last block asked for a refill (the streaming thread is then woken).
    bool takeRefillSignal() { return std::exchange(mSignal, false); }
    // Mixer: the play position moves on by the frames a block consumed; true when a sound that
    // does not loop has reached its last frame.
    bool advance(u32 frames);
    u64 playPosition() const { return mPlayPosition; }
    bool finished() const { return mFinished; }
    u32 channels() const { return mChannels; }

private:
    f32* plane(u32 channel) { return mpMemory + size_t(channel) * kRingFrames; }
    void copyOut(f32* const* planes, u32 frames, bool store);
    void decodeHalf(u32 half);

    f32* mpMemory = nullptr;
    std::mutex* mpDecodeLock = nullptr;
    rSoundSource* mpSource = nullptr;
    OggVorbisReader mReader;
    SoundLoop mLoop;
    u32 mChannels = 0;
    u64 mTotalFrames = 0;

    // Shared under the decode lock.
    s32 mRequest = kNone;
    bool mFilled = false;
    std::atomic<bool> mPrimed{false};
    std::atomic<bool> mFailed{false};

    // Streaming side.
    s64 mDecodePosition = 0;
    bool mStreamEnded = false;

    // Mixer side.
    s32 mPlaying = kNone;
    s32 mLeftHalf = kNone; // to be refilled once the block is done
    u32 mReadAt = 0;               // ring frame of the next fetch
    u64 mPlayPosition = 0;
    bool mFinished = false;
    bool mSignal = false;
};
