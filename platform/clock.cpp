/*
 * Reads the monotonic clock in nanoseconds and sleeps, resuming sleeps that signals interrupt.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

int64_t counterNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t counterFrequency() { return 1000000000; }

void sleepMilliseconds(uint32_t ms)
{
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // On EINTR, nanosleep writes the remaining time into ts, so each retry sleeps only what is
    // left.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void sleepUntilCounter(int64_t tick)
{
    timespec ts{time_t(tick / 1000000000), long(tick % 1000000000)};
    // clock_nanosleep returns its error directly, and the absolute target needs no change on
    // retry.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

} // namespace platform
