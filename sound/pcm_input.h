#pragma once
// The external PCM input: one owner (the movie player) writes interleaved samples of 16, 24 or
// 32 bits into a ring; the mixer takes 240 frames a block and adds them to the bus with gain 1
// per channel (times the input's volume). Read and write counts keep the fill: a write that does
// not fit is refused, and a block finding too little plays silence for what is missing.
#include <atomic>
#include <mutex>

#include "foundation/types.h"
#include "sound/sound_constants.h"

class PcmInput {
public:
    static constexpr size_t kRingBytes = 1152000;

    PcmInput();
    ~PcmInput();
    PcmInput(const PcmInput&) = delete;
    PcmInput& operator=(const PcmInput&) = delete;

    // Only while free; 1, 2 or 6 channels, 16, 24 or 32 bits (other widths play silence).
    bool acquire(u64 key, u32 channels, u32 bitsPerSample);
    void release(u64 key);
    bool owns(u64 key) const { return mOwned && mKey == key; }
    void setVolume(u64 key, u32 volume);
    void setEnabled(u64 key, bool enabled);
    void start(u64 key);
    void stop(u64 key);
    bool playing() const { return mPlaying.load(std::memory_order_acquire); }

    // Whole frames of `bytes`; 0 when they do not fit (the caller tries again later).
    size_t write(u64 key, const void* data, size_t bytes);
    size_t queuedBytes() const;
    // Mixer: adds one block into the bus (nothing unless playing and enabled).
    void mixBlock(f32 (&bus)[snd::kBusChannels][snd::kBlockFrames]);

private:
    size_t frameBytes() const { return size_t(mChannels) * (mBits / 8); }
    size_t capacity() const; // whole frames of the ring

    mutable std::mutex mLock;
    u8* mpRing;
    u64 mKey = 0;
    bool mOwned = false;
    u32 mChannels = 2, mBits = 16;
    f32 mVolume = 1.0f;
    bool mEnabled = true;
    std::atomic<bool> mPlaying{false};
    u64 mWritten = 0, mRead = 0; // bytes, ever
};
