#pragma once
// A lock for critical sections of a few dozen instructions, such as a heap's list surgery.
// Taking it uncontended is one atomic exchange and leaving it a plain store, both inline. A
// thread that finds it taken spins a little and then yields the processor until it is free:
// the holder is never more than a few dozen instructions from leaving unless it was
// preempted, and yielding is what lets it run again.
#include <atomic>

#include "foundation/types.h"

class RkLightLock {
public:
    void lock()
    {
        if (mTaken.exchange(true, std::memory_order_acquire))
            lockContended();
    }
    void unlock() { mTaken.store(false, std::memory_order_release); }

private:
    void lockContended();

    std::atomic<bool> mTaken{false};
};
