#pragma once
// Monotonic high-resolution counter and sleeps.
#include <cstdint>

namespace platform {

// Ticks of the monotonic counter (nanoseconds, never goes backwards).
int64_t counterNow();
// Ticks per second of counterNow().
int64_t counterFrequency();
void sleepMilliseconds(uint32_t ms);
// Sleeps until counterNow() reaches `tick` (absolute, so repeated waits do not drift).
void sleepUntilCounter(int64_t tick);

} // namespace platform
