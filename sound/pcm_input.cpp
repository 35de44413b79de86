/*
 * Keeps one owner's interleaved PCM in a ring taken from the sound category and lets the mixer
 * read it out one block at a time, with a mutex guarding every field except the atomic playing
 * flag. The owner acquires with a key, then writes, starts, stops or releases, and each of these
 * calls does nothing unless the key matches. mWritten and mRead only count up: their difference is
 * the fill, and their remainder by the capacity is the position in the ring.
 */
#include "sound/pcm_input.h"

#include <cstring>

#include "foundation/category.h"

PcmInput::PcmInput() : mpRing(static_cast<u8*>(rkCategoryAlloc(RkCategory::Sound, kRingBytes, 16))) {}

PcmInput::~PcmInput() { rkFreeAnywhere(mpRing); }

size_t PcmInput::capacity() const
{
    const size_t frame = frameBytes();
    // Rounding down to whole frames keeps every frame start a multiple of the frame size, so the
    // per-sample wrap test in mixBlock lands exactly on the end; a width under 8 bits gives a zero
    // frame and the whole ring.
    return frame ? kRingBytes / frame * frame : kRingBytes;
}

bool PcmInput::acquire(u64 key, u32 channels, u32 bits)
{
    std::lock_guard<std::mutex> lock(mLock);
    // Bit width is not checked here: widths other than 16, 24 and 32 are accepted and then mixed
    // as silence.
    if (mOwned || (channels != 1 && channels != 2 && channels != 6))
        return false;
    mOwned = true;
    mKey = key;
    mChannels = channels;
    mBits = bits;
    mVolume = 1.0f;
    mEnabled = true;
    // A new owner starts with an empty ring; anything left from before is dropped.
    mWritten = mRead = 0;
    mPlaying.store(false, std::memory_order_release);
    return true;
}

void PcmInput::release(u64 key)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!owns(key))
        return;
    mOwned = false;
    mPlaying.store(false, std::memory_order_release);
    mWritten = mRead = 0;
}

void PcmInput::setVolume(u64 key, u32 volume)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (owns(key))
        mVolume = f32(volume > 127 ? 127 : volume) / 127.0f;
}

void PcmInput::setEnabled(u64 key, bool enabled)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (owns(key))
        mEnabled = enabled;
}

void PcmInput::start(u64 key)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (owns(key))
        mPlaying.store(true, std::memory_order_release);
}

void PcmInput::stop(u64 key)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!owns(key))
        return;
    mPlaying.store(false, std::memory_order_release);
    mWritten = mRead = 0; // what was queued is dropped with the sound
}

size_t PcmInput::write(u64 key, const void* data, size_t bytes)
{
    std::lock_guard<std::mutex> lock(mLock);
    const size_t frame = frameBytes();
    if (!owns(key) || frame == 0 || !data)
        return 0;
    // A trailing partial frame is cut off: 6 bytes of 16-bit stereo become 4.
    bytes -= bytes % frame;
    const size_t room = capacity() - size_t(mWritten - mRead);
    // A write that does not fit is refused whole, never taken in part.
    if (bytes == 0 || bytes > room)
        return 0;
    const size_t ring = capacity();
    const size_t at = size_t(mWritten % ring);
    // The first copy runs to the end of the ring and the second continues from its start; without
    // a wrap the second copies nothing.
    const size_t first = bytes < ring - at ? bytes : ring - at;
    std::memcpy(mpRing + at, data, first);
    std::memcpy(mpRing, static_cast<const u8*>(data) + first, bytes - first);
    mWritten += bytes;
    return bytes;
}

size_t PcmInput::queuedBytes() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return size_t(mWritten - mRead);
}

void PcmInput::mixBlock(f32 (&bus)[snd::kBusChannels][snd::kBlockFrames])
{
    // The atomic flag is read before locking, so a stopped input costs the mixer no lock.
    if (!playing())
        return;
    std::lock_guard<std::mutex> lock(mLock);
    const size_t frame = frameBytes();
    if (!mOwned || !mEnabled || frame == 0)
        return;
    const size_t ring = capacity();
    const size_t available = size_t(mWritten - mRead) / frame;
    const u32 frames = available < snd::kBlockFrames ? u32(available) : snd::kBlockFrames;
    // For an unknown width the loop is skipped but mRead still advances, so queued data is used up
    // as silence.
    const bool known = mBits == 16 || mBits == 24 || mBits == 32;
    size_t at = size_t(mRead % ring);
    for (u32 i = 0; i < frames && known; ++i) {
        for (u32 c = 0; c < mChannels; ++c) {
            const u8* s = mpRing + at;
            f32 v;
            // 24-bit samples go into the top three bytes and the arithmetic shift sign-extends: 00
            // 00 40 gives 0x400000, which is 0.5; 32-bit samples are float bits.
            if (mBits == 16)
                v = f32(s16(u16(s[0] | s[1] << 8))) * (1.0f / 32768.0f);
            else if (mBits == 24)
                v = f32(s32(u32(s[0]) << 8 | u32(s[1]) << 16 | u32(s[2]) << 24) >> 8) * (1.0f / 8388608.0f);
            else
                std::memcpy(&v, s, 4);
            // Mono plays from the centre; stereo from the front pair; six channels in bus order.
            const u32 target = mChannels == 1 ? snd::kCentre : c;
            // Adding keeps whatever else is already on the bus; a mono input always lands on the
            // centre channel.
            bus[target][i] += v * mVolume;
            at += mBits / 8;
            if (at == ring)
                at = 0;
        }
    }
    // Only the frames taken are consumed, and bus slots after them are left as they were.
    mRead += u64(frames) * frame; // a short block plays silence for the rest
}
