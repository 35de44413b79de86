#pragma once
// Windows code page 932 (Shift-JIS) as the operating system's converter knows it.
#include <cstdint>

namespace platform {

// The Unicode code point of a code page 932 code: a single byte as its value, a double-byte
// character as lead << 8 | trail. False for a code the code page leaves undefined, or when the
// system has no converter for the code page.
bool shiftJisToUnicode(uint16_t code, uint32_t* codePoint);

} // namespace platform
