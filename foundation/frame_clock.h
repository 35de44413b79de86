#pragma once
// Where the main loop reads time and sleeps; tests substitute their own.
#include "foundation/types.h"

class RkFrameClock {
public:
    virtual ~RkFrameClock() = default;
    virtual s64 now() = 0;       // counter ticks
    virtual s64 frequency() = 0; // ticks per second
    virtual void sleepMilliseconds(u32 ms) = 0;
};

// The monotonic system clock.
RkFrameClock& rkSystemFrameClock();
