#pragma once
// What the window system reports, in the engine's own terms: the rest of the program never sees
// the toolkit's event records, and tests can write these lists by hand.
#include <cstdint>

namespace platform {

enum class WindowEventType : uint8_t {
    CloseRequested, // the user or the window manager asks the window to close
    FocusGained,
    FocusLost,
    Minimised,
    Maximised,
    Restored,
    Resized,    // a, b: the new client size in pixels
    Moved,      // a, b: the client area's new top-left corner on the desktop
    Exposed,    // the client area must be drawn again
    KeyDown,    // code: keyboard code (below); alt: an Alt key is held; repeat: the system's auto-repeat
    KeyUp,      // code: keyboard code
    ButtonDown, // code: mouse button 0-7 (0 left, 1 right, 2 middle, 3 and 4 the side buttons)
    ButtonUp,
    Motion,     // a, b: cursor in client pixels; c, d: movement since the last motion
    Wheel,      // a: wheel movement, 120 per detent, positive away from the user
    SessionLocked,   // the user's desktop session was locked (platform/session_lock.h)
    SessionUnlocked,
};

// Keyboard codes number the keys by position, as the PC keyboard's set-1 scan codes do, with the
// keys that send an 0xE0 prefix at 0x80 and above.
enum : uint8_t {
    kKeyEscape = 0x01,
    kKeyReturn = 0x1C,
    kKeyLeftControl = 0x1D,
    kKeyLeftShift = 0x2A,
    kKeyRightShift = 0x36,
    kKeyLeftAlt = 0x38,
    kKeyF4 = 0x3E,
    kKeyF10 = 0x44,
    kKeyNumpadEnter = 0x9C,
    kKeyRightControl = 0x9D,
    kKeyRightAlt = 0xB8,
};

// Wheel units per detent.
constexpr int32_t kWheelDetent = 120;

struct WindowEvent {
    WindowEventType type = WindowEventType::Exposed;
    uint8_t code = 0;
    bool alt = false;
    bool repeat = false;
    int32_t a = 0, b = 0, c = 0, d = 0;
};

} // namespace platform
