/*
 * Implements the auto-reset event with one mutex-guarded flag and a condition variable; each
 * successful wait clears the flag again, so one set() releases one wait.
 */
#include "platform/event.h"

#include <chrono>

namespace platform {

void AutoResetEvent::set()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSignalled = true;
    }
    // Notifying after the lock is dropped lets the woken waiter take the mutex at once.
    mCond.notify_one();
}

void AutoResetEvent::reset()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSignalled = false;
}

void AutoResetEvent::wait()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mCond.wait(lock, [this] { return mSignalled; });
    mSignalled = false;
}

bool AutoResetEvent::waitFor(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mCond.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return mSignalled; }))
        return false;
    mSignalled = false;
    return true;
}

} // namespace platform
