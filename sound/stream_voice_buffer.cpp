/*
 * Runs the two-half decode ring of a stream voice between two threads. start asks for half 0.
 * service, on the streaming thread, decodes the asked-for half outside the decode lock and then
 * sets the filled flag. The mixer's ready moves into the next half only once that flag is set and
 * remembers the half it left; blockDone turns that half into the next request and raises the
 * refill signal. Only the request and the filled flag cross threads under the lock, and init must
 * come before start.
 */
#include "sound/stream_voice_buffer.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "sound/sound_source.h"

void StreamVoiceBuffer::init(f32* memory, std::mutex* decodeLock)
{
    // The memory is split into per-channel planes of kRingFrames floats each, which plane(c)
    // indexes.
    mpMemory = memory;
    mpDecodeLock = decodeLock;
}

void StreamVoiceBuffer::start(rSoundSource* source, SoundLoop loop)
{
    stop();
    mpSource = source;
    mLoop = loop;
    // A null source gives zero channels and frames, and service then returns without decoding.
    mChannels = source ? source->mChannels : 0;
    mTotalFrames = source ? source->mTotalFrames : 0;
    mDecodePosition = 0;
    mStreamEnded = false;
    // Both halves start unknown, so the first ready has to wait for the first filled half.
    mPlaying = kNone;
    mLeftHalf = kNone;
    mReadAt = 0;
    mPlayPosition = 0;
    mFinished = false;
    mSignal = false;
    mFailed.store(false, std::memory_order_release);
    mPrimed.store(false, std::memory_order_release);
    // Requesting half 0 under the lock hands the first decode to the streaming thread.
    std::lock_guard<std::mutex> lock(*mpDecodeLock);
    mRequest = 0;
    mFilled = false;
}

void StreamVoiceBuffer::stop()
{
    mReader.close();
    mpSource = nullptr;
    std::lock_guard<std::mutex> lock(*mpDecodeLock);
    // With no request pending, a later service does nothing.
    mRequest = kNone;
    mFilled = false;
}

bool StreamVoiceBuffer::refillPending() const
{
    std::lock_guard<std::mutex> lock(*mpDecodeLock);
    return mRequest != kNone;
}

bool StreamVoiceBuffer::service()
{
    s32 half;
    {
        std::lock_guard<std::mutex> lock(*mpDecodeLock);
        half = mRequest;
    }
    if (half == kNone || !mpSource)
        return false;
    decodeHalf(u32(half)); // outside the lock: the mixer plays the other half meanwhile
    // mFilled is set only after the whole half is written, so the mixer never moves into a half
    // that is still being decoded.
    std::lock_guard<std::mutex> lock(*mpDecodeLock);
    mRequest = kNone;
    mFilled = true;
    mPrimed.store(true, std::memory_order_release);
    return true;
}

void StreamVoiceBuffer::decodeHalf(u32 half)
{
    // The decoder is opened lazily on the first decode and is not retried after a failure or the
    // end of the stream. A channel count that differs from the source's also counts as a failure,
    // and the halves then stay silent.
    if (!mReader.isOpen() && !mStreamEnded && !mFailed.load(std::memory_order_acquire)) {
        std::string error;
        if (!mReader.open(*mpSource, error) || mReader.channels() != mChannels) {
            std::fprintf(stderr, "Sound stream %s: %s; it plays silence.\n", mpSource->mPath,
                         error.empty() ? "its channel count changed" : error.c_str());
            mReader.close();
            mFailed.store(true, std::memory_order_release);
        }
    }
    u32 done = 0;
    // Half 1 begins at frame 16384 of each plane.
    const u32 base = half * kHalfFrames;
    while (done < kHalfFrames && mReader.isOpen() && !mStreamEnded) {
        if (mLoop.loops() && mDecodePosition >= mLoop.end) {
            if (!mReader.seek(mLoop.start)) {
                mStreamEnded = true;
                break;
            }
            mDecodePosition = mLoop.start;
        }
        // A looping stream reads no further than the loop end: 1000 frames before it, at most 1000
        // are asked for.
        int want = int(kHalfFrames - done);
        if (mLoop.loops() && mLoop.end - mDecodePosition < want)
            want = int(mLoop.end - mDecodePosition);
        f32** pcm = nullptr;
        const long got = mReader.read(pcm, want);
        if (got <= 0) {
            // The end of the stream (or damage): a loop goes back, anything else ends.
            if (got == 0 && mLoop.loops() && mDecodePosition > mLoop.start) {
                mDecodePosition = mLoop.end;
                continue;
            }
            mStreamEnded = true;
            break;
        }
        for (u32 c = 0; c < mChannels; ++c)
            std::memcpy(plane(c) + base + done, pcm[c], size_t(got) * sizeof(f32));
        done += u32(got);
        mDecodePosition += got;
    }
    // The rest of the half is zeroed: after 10000 decoded frames, 6384 frames of silence follow.
    for (u32 c = 0; c < mChannels; ++c)
        std::memset(plane(c) + base + done, 0, size_t(kHalfFrames - done) * sizeof(f32));
    if (mStreamEnded && mReader.isOpen())
        mReader.close();
}

bool StreamVoiceBuffer::ready(u32 frames)
{
    if (frames == 0)
        return true;
    // This is the half holding the block's last frame: mReadAt 16000 with 500 frames ends at
    // 16499, which is half 1.
    const s32 last = s32(((mReadAt + frames - 1) % kRingFrames) / kHalfFrames);
    if (last == mPlaying)
        return true;
    std::lock_guard<std::mutex> lock(*mpDecodeLock);
    if (!mFilled)
        return false;
    // Consuming the flag makes the next switch wait for the next decode.
    mFilled = false;
    // On the first switch the half left is the other one: playing into half 0 asks next for half
    // 1.
    mLeftHalf = mPlaying == kNone ? 1 - last : mPlaying;
    mPlaying = last;
    return true;
}

void StreamVoiceBuffer::copyOut(f32* const* planes, u32 frames, bool store)
{
    // A read that crosses the ring end is split: at 32700, 200 frames are taken as 68 at the end
    // and 132 from the start.
    const u32 first = frames < kRingFrames - mReadAt ? frames : kRingFrames - mReadAt;
    if (store)
        for (u32 c = 0; c < mChannels; ++c) {
            std::memcpy(planes[c], plane(c) + mReadAt, first * sizeof(f32));
            std::memcpy(planes[c] + first, plane(c), (frames - first) * sizeof(f32));
        }
    mReadAt = (mReadAt + frames) % kRingFrames;
}

void StreamVoiceBuffer::fetch(f32* const* planes, u32 frames) { copyOut(planes, frames, true); }

void StreamVoiceBuffer::discard(u32 frames) { copyOut(nullptr, frames, false); }

void StreamVoiceBuffer::blockDone()
{
    if (mLeftHalf == kNone)
        return;
    std::lock_guard<std::mutex> lock(*mpDecodeLock);
    // The left half becomes the request, and mSignal lets takeRefillSignal wake the streaming
    // thread.
    mRequest = mLeftHalf;
    mLeftHalf = kNone;
    mSignal = true;
}

bool StreamVoiceBuffer::advance(u32 frames)
{
    if (mFinished)
        return true;
    mPlayPosition += frames;
    if (mLoop.loops()) {
        const u64 length = u64(mLoop.end - mLoop.start);
        if (mPlayPosition >= u64(mLoop.end))
            mPlayPosition = u64(mLoop.start) + (mPlayPosition - u64(mLoop.start)) % length;
    } else if (mPlayPosition + 1 >= mTotalFrames) {
        // The position stays on the last frame: with 100 frames it stops at 99 and marks the sound
        // finished.
        mPlayPosition = mTotalFrames ? mTotalFrames - 1 : 0;
        mFinished = true;
    }
    return mFinished;
}
