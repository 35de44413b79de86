/*
 * Advances the frame clock once per frame and turns the time that passed into mDeltaTime, the step
 * in nominal frames that units move by. frameStep reads the counter through readCounter, and
 * advanceFrameClock scales the ticks by mFps so that mFrameClock gains mFrequency units per
 * nominal frame. mFrameTarget marks where the current frame is due. In fixed-rate mode the step
 * waits for that target and is one frame before mGlobalSpeed applies. Otherwise it waits only
 * enough to stay under mMaxFps and then clamps the measured delta. resetFrame lines the target up
 * with the clock, and setFrameWait calls it whenever the mode changes.
 */
#include "foundation/main_system.h"

namespace {
// A counter that stops moving would otherwise hold the frame in its wait loops forever.
constexpr int kStalledReadsLimit = 10000;
} // namespace

void sMain::resetFrame()
{
    mFrameTarget = mFrameClock;
    mDeltaTime = 1.0f;
    mLastCounter = 0;
    mDelayFrame = 0.0f;
}

void sMain::resetTimer()
{
    mTimerBase = mClock.now();
    mTimer = 0;
    mFrameTimer = 0;
}

void sMain::setFrameWait(bool fixedRate)
{
    mFrameWait = fixedRate;
    resetFrame();
}

s64 sMain::readCounter()
{
    s64 now = mClock.now();
    if (mLastCounter == 0 || mLastCounter > now) // first reading, or the counter went back
        mLastCounter = now;
    return now;
}

void sMain::advanceFrameClock(s64 now)
{
    // Ticks times mFps gives frame-clock units. For example, with mFps 30, a thirtieth of a second
    // is mFrequency/30 ticks, which becomes mFrequency units, one nominal frame.
    mFrameClock += s64(f64(now - mLastCounter) * f64(mFps));
    mLastCounter = now;
}

void sMain::measureRate(s64 now)
{
    mRateAccumulated += now - mRatePrevious;
    mRatePrevious = now;
    ++mRateFrames;
    // The rate is refreshed only once more than a second of ticks has piled up. For example, 61
    // frames over 1.01 s gives about 60.4.
    if (mRateAccumulated > mFrequency) {
        mActualFps = f32(f64(mRateFrames) * f64(mFrequency) / f64(mRateAccumulated));
        mRateAccumulated = 0;
        mRateFrames = 0;
    }
}

void sMain::frameStep()
{
    // The thread count set through mJobThreadNum takes effect here, at the start of the next
    // frame.
    mActiveJobThreads = mJobThreadNum;
    // skip() sets 2. This step lowers it to 1, so unitsMove is true for exactly this frame, and
    // the next paused step lowers it to 0. Unpausing clears it.
    if (mPause && mSkipCounter != 0)
        --mSkipCounter;
    else
        mSkipCounter = 0;

    measureRate(mClock.now());

    s64 now = readCounter();
    // Split the division so that milliseconds never overflow, however long the uptime.
    s64 elapsed = now - mTimerBase;
    if (elapsed < 0)
        elapsed = 0;
    // Whole seconds and the remainder are scaled apart. For example, 2.5 s of ticks gives 2000 +
    // 500 = 2500 ms.
    mTimer = u64(elapsed / mFrequency) * 1000 + u64(elapsed % mFrequency) * 1000 / u64(mFrequency);
    mFrameTimer = u32(u64(s64(mFps)) * mTimer / 1000);
    advanceFrameClock(now);

    const f64 frequency = f64(mFrequency);
    if (mFrameWait) {
        // Sleeps 1 ms at a time. It gives up after kStalledReadsLimit reads in a row that leave
        // the clock unchanged.
        for (int stalled = 0; mFrameClock < mFrameTarget && stalled < kStalledReadsLimit;) {
            s64 before = mFrameClock;
            mClock.sleepMilliseconds(1);
            advanceFrameClock(readCounter());
            stalled = mFrameClock == before ? stalled + 1 : 0;
        }
        mFrameTarget += mFrequency;
        mDeltaTime = 1.0f;
        // Holding the clock at the new target lets at most one following frame start without
        // waiting; the rest of the lateness is dropped.
        if (mFrameClock > mFrameTarget)
            mFrameClock = mFrameTarget; // a late frame is not made up
    } else {
        // With mFps 30 and mMaxFps 60, each frame is at least 0.5 nominal frames. The sleep covers
        // all but the last millisecond of the wait, and the loop below spins the rest.
        const f64 minimumStep = f64(mFps) / f64(mMaxFps);
        f64 delta = f64(mFrameClock - mFrameTarget) / frequency;
        f64 waitMs = (minimumStep - delta) * (1000.0 / f64(mFps));
        if (waitMs >= 2.0)
            mClock.sleepMilliseconds(u32(waitMs) - 1);
        for (int stalled = 0; minimumStep > delta && stalled < kStalledReadsLimit;) {
            s64 before = mFrameClock;
            advanceFrameClock(readCounter());
            delta = f64(mFrameClock - mFrameTarget) / frequency;
            stalled = mFrameClock == before ? stalled + 1 : 0;
        }
        if (delta < 0.0)
            delta = 0.0;
        // For example, a 5 s stall at 30 fps gives a delta of 150. It becomes 1, the other 149 go
        // to mDelayFrame, and the target restarts at the clock.
        if (delta > f64(mDeltaTimeBorder)) { // a stall (loading, a debugger) counts as one frame
            mDelayFrame += f32(delta - 1.0);
            delta = 1.0;
            mFrameTarget = mFrameClock;
        }
        if (delta > f64(mDeltaTimeLimite))
            delta = f64(mDeltaTimeLimite);
        // The target moves only by the clamped delta, so the part held back appears in the next
        // frame. A 30-frame gap gives 16, and a following single frame then gives 15.
        mFrameTarget += s64(delta * frequency);
        mDeltaTime = f32(delta);
    }
    mDeltaTime *= mGlobalSpeed;
}
