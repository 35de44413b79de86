#pragma once
// A clock for tests: time moves only when the test says so, a little on every reading (so
// busy waits end) and by the requested amount on every sleep.
#include "foundation/frame_clock.h"

class FakeFrameClock final : public RkFrameClock {
public:
    static constexpr s64 kFrequency = 1000000000;
    s64 ticks = 1000 * kFrequency; // an arbitrary uptime
    s64 advancePerRead = 10000;    // 10 microseconds
    bool sleepsAdvance = true;
    u32 sleptMs = 0;

    s64 now() override
    {
        s64 t = ticks;
        ticks += advancePerRead;
        return t;
    }
    s64 frequency() override { return kFrequency; }
    void sleepMilliseconds(u32 ms) override
    {
        sleptMs += ms;
        if (sleepsAdvance)
            ticks += s64(ms) * kFrequency / 1000;
    }
    void advanceSeconds(double seconds) { ticks += s64(seconds * double(kFrequency)); }
};
