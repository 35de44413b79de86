/*
 * Decodes one clip on a thread of its own: run opens the reader, then reads one sample at a time,
 * pictures into a ring of kSlots slots addressed by the ever-growing counters mWritten and mRead,
 * sound into the sound system's PCM input keyed by this object. The commands only change flags and
 * the state under mLock and wake the thread, which acts on them at its next turn; take frees a
 * slot and wakes it too. With the ring full the thread may read sound past the pictures so the
 * input stays a second ahead, then marks itself idle and rests. close raises the abort flag, joins
 * the thread, and then gives back the sound input, the reader and the clip reference.
 */
#include "capture/movie_player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "capture/movie_resource.h"
#include "resource/resource_system.h"
#include "sound/sound_system.h"

namespace {

// How long the thread rests when it has nothing to do; a command or a taken picture wakes it.
constexpr std::chrono::milliseconds kRest{5};
// Sound kept queued in the mixer's input while the ring is full: enough for containers that
// store up to a second of pictures before the sound of their time.
constexpr u32 kSoundAheadMs = 1000;

} // namespace

MoviePlayer::MoviePlayer(rMovie* clip, bool loop, bool sound) : mpClip(clip), mWantSound(sound), mLoop(loop)
{
    if (mpClip && sResource::sInstance)
        sResource::sInstance->addRef(mpClip);
    // When the thread cannot start, run never executes and the state is CLOSED at once; the clip
    // reference taken above is still given back by close from the destructor.
    if (!mThread.start("MoviePlayer", [this] { run(); })) {
        mError = "the player thread could not be started";
        mState = CLOSED;
        return;
    }
    mThread.setPriority(platform::ThreadPriority::High);
}

MoviePlayer::~MoviePlayer() { close(); }

MoviePlayer::State MoviePlayer::state() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mState;
}

std::string MoviePlayer::error() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mError;
}

void MoviePlayer::setState(State state)
{
    std::lock_guard<std::mutex> lock(mLock);
    mState = state;
}

void MoviePlayer::setLoop(bool loop)
{
    std::lock_guard<std::mutex> lock(mLock);
    mLoop = loop;
}

void MoviePlayer::play()
{
    std::lock_guard<std::mutex> lock(mLock);
    mIdle = false;
    // Play sent while OPENING or BUFFERING leaves the state alone; from PAUSING it undoes a pause
    // the thread has not finished.
    if (mState == READY || mState == PAUSED || mState == PAUSING)
        mState = PLAYING;
    mWake.notify_all();
}

void MoviePlayer::pause()
{
    std::lock_guard<std::mutex> lock(mLock);
    mIdle = false;
    if (mState == PLAYING)
        mState = PAUSING;
    mWake.notify_all();
}

void MoviePlayer::rewind()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mState == OPENING || mState == CLOSING || mState == CLOSED)
            return;
        // Buffering at once, so nobody takes the old position's ready state for the new one.
        mState = BUFFERING;
        mRewind = true;
        mIdle = false;
        mWake.notify_all();
    }
    if (hasSound())
        if (sSoundN* sound = sSoundN::sInstance)
            sound->stopPcmInput(soundKey()); // silent now, not when the thread comes round
}

void MoviePlayer::close()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mClose = true;
        if (mState != CLOSED)
            mState = CLOSING;
        mWake.notify_all();
    }
    // Set after the lock is let go; the thread sees mClose at the top of its loop once the blocked
    // open or read returns.
    mAbort.store(true, std::memory_order_release); // an open or a read under way gives up
    // A second close, as from the destructor after an explicit one, finds nothing to join and
    // mpClip null, so the clip is released once.
    if (mThread.joinable())
        mThread.join();
    releaseEverything();
    setState(CLOSED);
    if (mpClip && sResource::sInstance)
        sResource::sInstance->release(mpClip);
    mpClip = nullptr;
}

bool MoviePlayer::peek(s64* timeMs) const
{
    std::lock_guard<std::mutex> lock(mLock);
    // mWritten − mRead counts the filled slots, from 0 to kSlots; the modulo maps the growing
    // counters onto the ring.
    const Slot& slot = mSlots[mRead % kSlots];
    if (mWritten == mRead || !slot.filled)
        return false;
    *timeMs = slot.timeMs;
    return true;
}

bool MoviePlayer::take(MoviePlanes& planes, s64* timeMs)
{
    std::lock_guard<std::mutex> lock(mLock);
    Slot& slot = mSlots[mRead % kSlots];
    if (mWritten == mRead || !slot.filled)
        return false;
    // The caller gets the decoded planes and its old buffers stay in the slot, so readOne hands
    // them to the reader on that slot's next fill.
    std::swap(slot.planes, planes);
    *timeMs = slot.timeMs;
    slot.filled = false;
    ++mRead;
    mIdle = false;
    mWake.notify_all(); // room in the ring
    return true;
}

bool MoviePlayer::ended() const
{
    std::lock_guard<std::mutex> lock(mLock);
    // True only once every picture read before the end has also been taken.
    return mEnded && mWritten == mRead;
}

u32 MoviePlayer::picturesAhead() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return u32(mWritten - mRead);
}

bool MoviePlayer::caughtUp() const
{
    std::lock_guard<std::mutex> lock(mLock);
    // A closed player reports caught up too, since its thread reads nothing more.
    return mIdle || mState == CLOSED;
}

s64 MoviePlayer::endTimeMs() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mEndTimeMs;
}

s64 MoviePlayer::firstSoundMs() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mFirstSoundMs;
}

// Both callers hold mLock; the planes are kept and only the filled flags are cleared.
void MoviePlayer::resetRing()
{
    for (Slot& slot : mSlots)
        slot.filled = false;
    mWritten = mRead = 0;
    mEnded = false;
    mEndTimeMs = 0;
    mFirstSoundMs = -1;
    mLoopOffsetMs = 0;
    mSoundAheadStuck = false;
}

bool MoviePlayer::openClip()
{
    std::string error;
    if (!mpClip || !mReader.open(*mpClip, mWantSound, &mAbort, error)) {
        std::lock_guard<std::mutex> lock(mLock);
        mError = mpClip ? error : "no clip";
        return false;
    }
    mInfo = mReader.info();
    sSoundN* sound = sSoundN::sInstance;
    // Sound plays only when the clip has it, a sound system exists and the input is acquired;
    // otherwise hasSound stays false and the clip plays silent.
    if (mInfo.hasSound && sound && sound->acquirePcmInput(soundKey(), mInfo.channels, mInfo.bitsPerSample)) {
        sound->setPcmInputEnabled(soundKey(), true);
        mSoundAcquired.store(true, std::memory_order_release);
    }
    std::lock_guard<std::mutex> lock(mLock);
    resetRing();
    return true;
}

void MoviePlayer::releaseEverything()
{
    // The exchange lets the input be stopped and released once, though both run and close call
    // this.
    if (mSoundAcquired.exchange(false))
        if (sSoundN* sound = sSoundN::sInstance) {
            sound->stopPcmInput(soundKey());
            sound->releasePcmInput(soundKey());
        }
    mReader.close();
    std::lock_guard<std::mutex> lock(mLock);
    for (Slot& slot : mSlots)
        slot.planes = MoviePlanes{};
    mPendingSound.clear();
    mPendingSound.shrink_to_fit();
}

void MoviePlayer::restartFromBeginning()
{
    if (hasSound())
        if (sSoundN* sound = sSoundN::sInstance)
            sound->stopPcmInput(soundKey()); // what was queued goes with the old position
    mPendingSound.clear();
    std::string error;
    const bool ok = mReader.rewind(error);
    std::lock_guard<std::mutex> lock(mLock);
    resetRing();
    if (!ok)
        mError = error;
}

bool MoviePlayer::flushPendingSound()
{
    sSoundN* sound = sSoundN::sInstance;
    // With no input to take it, pending sound is dropped and true returned, so the loop never
    // waits on it.
    if (mPendingSound.empty() || !sound || !hasSound()) {
        mPendingSound.clear();
        return true;
    }
    const size_t bytes = mPendingSound.size() * sizeof(s16);
    if (sound->writePcmInput(soundKey(), mPendingSound.data(), bytes) != bytes)
        return false; // the input is full: it is offered again later, nothing is dropped
    mPendingSound.clear();
    return true;
}

bool MoviePlayer::readOne()
{
    // run checked mWritten − mRead < kSlots under the lock, and only this thread raises mWritten,
    // so this slot is not in use.
    Slot& slot = mSlots[mWritten % kSlots]; // free: the ring is not full
    s64 timeUs = 0, durationUs = 0;
    std::string error;
    mSoundBuffer.clear();
    MoviePlanes planes;
    std::swap(planes, slot.planes); // decoded outside the lock; the unit never looks at a free slot
    const MovieReader::Sample sample = mReader.next(planes, mSoundBuffer, timeUs, durationUs, error);
    std::unique_lock<std::mutex> lock(mLock);
    std::swap(planes, slot.planes);
    // Example: 2500000 µs on a second pass after a 10000 ms first pass gives 12500 ms.
    const s64 timeMs = timeUs / 1000 + mLoopOffsetMs;
    switch (sample) {
    case MovieReader::Sample::Picture:
        slot.timeMs = timeMs;
        slot.filled = true;
        ++mWritten;
        // Example: a picture at 1000000 µs lasting 33333 µs ends at 1033 ms.
        mEndTimeMs = std::max(mEndTimeMs, (timeUs + durationUs) / 1000 + mLoopOffsetMs);
        mSoundAheadStuck = false;
        return true;
    case MovieReader::Sample::Sound:
        keepSound(timeUs, durationUs, lock);
        return true;
    case MovieReader::Sample::End:
        if (mLoop) {
            // The next pass goes on where this one ended, so its pictures are not all late.
            mLoopOffsetMs = mEndTimeMs;
            lock.unlock();
            if (!mReader.rewind(error)) {
                lock.lock();
                mError = error;
                return false;
            }
            return true;
        }
        mEnded = true;
        return true;
    case MovieReader::Sample::Error:
    default:
        // Errors met after close was asked for are not recorded, so error() and the message in run
        // report only failures of their own.
        if (!mClose)
            mError = error;
        return false;
    }
}

void MoviePlayer::keepSound(s64 timeUs, s64 durationUs, std::unique_lock<std::mutex>& lock)
{
    if (!hasSound())
        return;
    const s64 timeMs = timeUs / 1000 + mLoopOffsetMs;
    if (mFirstSoundMs < 0)
        mFirstSoundMs = timeMs;
    mEndTimeMs = std::max(mEndTimeMs, (timeUs + durationUs) / 1000 + mLoopOffsetMs);
    // mPendingSound is the thread's own and needs no lock; what the input does not take stays
    // pending, and run offers it again before reading further.
    lock.unlock();
    mPendingSound.insert(mPendingSound.end(), mSoundBuffer.begin(), mSoundBuffer.end());
    flushPendingSound();
}

bool MoviePlayer::wantsSoundAhead() const
{
    sSoundN* sound = sSoundN::sInstance;
    // Nothing is read ahead while sound is pending, as the input is then already full.
    if (!hasSound() || !sound || !mPendingSound.empty())
        return false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mSoundAheadStuck || mEnded)
            return false;
    }
    // Bytes in kSoundAheadMs of sound; multiplying before dividing by 1000 keeps it exact, e.g. a
    // rate of 48000, two channels, 16 bits: 48000 × 1000 / 1000 × 2 × 2 = 192000.
    const u64 ahead = u64(MovieReader::kSoundRate) * kSoundAheadMs / 1000 * mInfo.channels * (mInfo.bitsPerSample / 8);
    return sound->pcmInputQueued() < ahead;
}

bool MoviePlayer::readSoundAhead()
{
    s64 timeUs = 0, durationUs = 0;
    std::string error;
    mSoundBuffer.clear();
    const MovieReader::Sample sample = mReader.nextSound(mSoundBuffer, timeUs, durationUs, error);
    std::unique_lock<std::mutex> lock(mLock);
    switch (sample) {
    case MovieReader::Sample::Sound: keepSound(timeUs, durationUs, lock); return true;
    case MovieReader::Sample::Error:
        if (!mClose)
            mError = error;
        return false;
    // Stuck until a picture is read or the ring is reset, both of which clear the flag.
    default: // no sound before the end, or too many pictures set aside: wait for the unit
        mSoundAheadStuck = true;
        return true;
    }
}

void MoviePlayer::run()
{
    const bool opened = openClip();
    {
        std::lock_guard<std::mutex> lock(mLock);
        // A close that came during the open keeps its CLOSING state.
        if (opened && !mClose && mState == OPENING)
            mState = BUFFERING;
    }
    // When the open failed the loop is skipped: the error is printed below and the state becomes
    // CLOSED.
    while (opened) {
        bool rewind = false;
        State state;
        {
            std::lock_guard<std::mutex> lock(mLock);
            if (mClose)
                break;
            rewind = mRewind;
            mRewind = false;
            state = mState;
        }
        // A rewind is handled before any further read, so nothing more is read at the old
        // position.
        if (rewind) {
            restartFromBeginning();
            std::lock_guard<std::mutex> lock(mLock);
            if (!mError.empty())
                break;
            continue;
        }
        if (state == BUFFERING || state == PLAYING || state == PAUSING) {
            bool waiting;
            {
                std::lock_guard<std::mutex> lock(mLock);
                // Full ring, or ended without looping; a looping clip never waits on its end,
                // since readOne rewinds it.
                waiting = mWritten - mRead >= kSlots || (mEnded && !mLoop);
            }
            if (!waiting && !mPendingSound.empty())
                waiting = !flushPendingSound();
            if (!waiting) {
                if (!readOne())
                    break;
                continue;
            }
            if (wantsSoundAhead()) {
                if (!readSoundAhead())
                    break;
                continue;
            }
            std::unique_lock<std::mutex> lock(mLock);
            // READY and PAUSED are only reached here, once nothing more may be read and the sound
            // ahead is queued.
            if (mState == BUFFERING)
                mState = READY;
            else if (mState == PAUSING)
                mState = PAUSED;
            // Commands and takes clear mIdle, so caughtUp holds only while nothing new has come
            // since this rest began.
            mIdle = !mRewind && !mClose;
            // The timeout brings the thread round again even without a notify, to retry the sound
            // input.
            mWake.wait_for(lock, kRest);
            continue;
        }
        // READY, PAUSED and CLOSING read nothing; the thread only rests.
        std::unique_lock<std::mutex> lock(mLock);
        mIdle = !mRewind && !mClose;
        mWake.wait_for(lock, kRest);
    }
    releaseEverything();
    std::lock_guard<std::mutex> lock(mLock);
    if (!mError.empty() && !mClose)
        std::fprintf(stderr, "Movie %s: %s\n", mpClip ? mpClip->path() : "", mError.c_str());
    // Set here even when no close was asked for; close later sets CLOSED again.
    mState = CLOSED;
}
