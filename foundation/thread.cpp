/*
 * Runs a suspended platform thread whose body calls run() unless a stop was requested first. One
 * mutex guards the flags and the state that create, start, stop and the body share. stop() resumes
 * a thread that was never started so it can end, then joins outside the lock.
 */
#include "foundation/thread.h"

RkThread::~RkThread() { stop(); }

void RkThread::run(void*) {}

bool RkThread::create(u32, const char* name, void* argument)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mCreated)
        return false;
    mpArgument = argument;
    mName = name && *name ? name : "RkThread";
    mStopRequested = false;
    mStarted = false;
    mState = Created;
    if (!mThread.start(mName.c_str(), [this] { body(); }, true))
        return false;
    // Set only on success, so a failed create can be tried again.
    mCreated = true;
    return true;
}

void RkThread::start()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mCreated || mStarted)
        return;
    mStarted = true;
    mThread.resume();
}

void RkThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mCreated || mStopping)
            return;
        mStopRequested = true;
        // A suspended thread must be resumed before its body can see mStopRequested and return
        // without calling run().
        if (!mStarted) {
            mStarted = true;
            mThread.resume();
        }
        // A thread cannot wait for itself to end.
        if (mThread.id() == platform::currentThreadId())
            return;
        mStopping = true;
    }
    // Waiting outside the lock: the body takes it to record its end.
    mThread.join();
    std::lock_guard<std::mutex> lock(mLock);
    mState = Finished;
}

bool RkThread::isStopRequested() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mStopRequested;
}

RkThread::State RkThread::state() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mState;
}

void RkThread::body()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Checked under the lock, so a stop requested before resuming skips run() entirely.
        if (mStopRequested)
            return;
        mState = Running;
    }
    run(mpArgument);
    std::lock_guard<std::mutex> lock(mLock);
    mState = Finished;
}
