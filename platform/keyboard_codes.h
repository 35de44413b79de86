#pragma once
// The toolkit numbers keys by USB HID usage; the engine numbers them by keyboard code
// (window_event.h).
#include <cstdint>

namespace platform {

// The keyboard code of a HID usage; 0 for keys the engine has no code for.
uint8_t keyboardCodeOfUsage(int usage);

} // namespace platform
