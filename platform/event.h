#pragma once
// Auto-reset event: set() releases exactly one waiter (or the next one to wait), then the
// event clears itself.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class AutoResetEvent {
public:
    explicit AutoResetEvent(bool initiallySet = false) : mSignalled(initiallySet) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void set();
    void reset();
    void wait();
    // False when the time ran out before the event was set.
    bool waitFor(uint32_t milliseconds);

private:
    std::mutex mMutex;
    std::condition_variable mCond;
    bool mSignalled;
};

} // namespace platform
