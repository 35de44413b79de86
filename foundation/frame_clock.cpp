/*
 * Supplies the process-wide RkFrameClock backed by the platform counter and sleep calls. The
 * function-local static is built on the first call, and that same object is returned every time
 * after.
 */
#include "foundation/frame_clock.h"

#include "platform/clock.h"

namespace {
class SystemFrameClock final : public RkFrameClock {
public:
    s64 now() override { return platform::counterNow(); }
    s64 frequency() override { return platform::counterFrequency(); }
    void sleepMilliseconds(u32 ms) override { platform::sleepMilliseconds(ms); }
};
} // namespace

RkFrameClock& rkSystemFrameClock()
{
    static SystemFrameClock clock;
    return clock;
}
