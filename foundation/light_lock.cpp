#include "foundation/light_lock.h"

#include <thread>

namespace {

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

void RkLightLock::lockContended()
{
    for (u32 turn = 0;; ++turn) {
        // Only reads while waiting, so the holder keeps the line until it lets go.
        while (mTaken.load(std::memory_order_relaxed)) {
            if (turn < 64)
                relax();
            else
                std::this_thread::yield();
            ++turn;
        }
        if (!mTaken.exchange(true, std::memory_order_acquire))
            return;
    }
}
