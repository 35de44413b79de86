#pragma once
// The player of one clip ("uMovie::PlayerThread"): its own thread reads the clip through the
// media reader, keeps up to 16 decoded pictures ahead in a ring of planar YUV 4:2:0 slots, and
// hands the sound to the sound system's external PCM input. The unit takes the pictures when they
// are due and sends the commands; it never waits for decoding. Everything the two share is under
// the player's lock.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "capture/movie_reader.h"
#include "platform/thread.h"

class rMovie;

class MoviePlayer {
public:
    enum State : u32 {
        OPENING = 1,
        BUFFERING = 2,
        READY = 3,
        PLAYING = 4,
        PAUSING = 5,
        PAUSED = 6,
        CLOSING = 8,
        CLOSED = 9,
    };
    static constexpr u32 kSlots = 16;

    // Takes a reference to `clip` (given back on closing) and starts the thread, which opens it.
    // With `sound`, the clip's sound goes to the sound system's PCM input when it has one.
    MoviePlayer(rMovie* clip, bool loop, bool sound);
    ~MoviePlayer(); // closes
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    State state() const;
    // Set before the state leaves OPENING.
    const MovieReader::Info& info() const { return mInfo; }
    // Why the player closed by itself, or empty.
    std::string error() const;
    void setLoop(bool loop);

    // Commands. Play: from ready or paused; pause: from playing (pausing, then paused once the
    // ring is full); rewind: the sound stops, the clip goes back to its start and buffers again;
    // close: ends the thread, lets go of everything and waits for nothing that can hang (an open
    // under way is called off).
    void play();
    void pause();
    void rewind();
    void close();

    // The presentation time (ms) of the next decoded picture; false when there is none yet.
    bool peek(s64* timeMs) const;
    // Takes that picture: its planes are swapped with `planes` (which must have been taken from
    // the player before or be empty).
    bool take(MoviePlanes& planes, s64* timeMs);
    // The clip has ended: no picture is left to come (until a rewind or a loop).
    bool ended() const;
    // Decoded pictures waiting in the ring.
    u32 picturesAhead() const;
    // The thread has read all it may until a picture is taken or a command comes: the ring is
    // full (and the sound queued ahead) or the clip has ended.
    bool caughtUp() const;
    // Where the last sample read ends (ms), the time of the first sound sample (-1 without sound).
    s64 endTimeMs() const;
    s64 firstSoundMs() const;

    // The sound system's PCM input, keyed by the player; false when the clip plays silent.
    bool hasSound() const { return mSoundAcquired.load(std::memory_order_acquire); }
    u64 soundKey() const { return reinterpret_cast<uintptr_t>(this); }

private:
    struct Slot {
        MoviePlanes planes;
        s64 timeMs = 0;
        bool filled = false;
    };

    void run();
    bool openClip();
    void resetRing();
    void restartFromBeginning();
    // One sample into the ring or the sound input; false when the player must close.
    bool readOne();
    // While the ring is full: whether the sound input wants more than is queued, and one sound
    // sample read past the pictures for it.
    bool wantsSoundAhead() const;
    bool readSoundAhead();
    void keepSound(s64 timeUs, s64 durationUs, std::unique_lock<std::mutex>& lock);
    bool flushPendingSound();
    void releaseEverything();
    void setState(State state);

    rMovie* mpClip;
    bool mWantSound;
    MovieReader mReader;
    MovieReader::Info mInfo;
    platform::Thread mThread;
    std::atomic<bool> mAbort{false};
    std::atomic<bool> mSoundAcquired{false};

    mutable std::mutex mLock;
    std::condition_variable mWake;
    State mState = OPENING;
    bool mLoop = false;
    bool mRewind = false;
    bool mClose = false;
    bool mEnded = false;
    Slot mSlots[kSlots];
    u64 mWritten = 0, mRead = 0;
    s64 mEndTimeMs = 0;
    s64 mFirstSoundMs = -1;
    s64 mLoopOffsetMs = 0; // added to the times of a looped clip's later passes
    bool mSoundAheadStuck = false; // no more sound without reading pictures first
    bool mIdle = false; // the thread found nothing to read since the last picture or command
    std::string mError;

    // The thread's own.
    std::vector<s16> mPendingSound; // decoded but not yet taken by the sound input
    std::vector<s16> mSoundBuffer;
};
