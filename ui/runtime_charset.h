#pragma once
// The characters the runtime font makes: those of Windows code page 932 (Shift-JIS) without its
// user-defined area (lead bytes 0xF0-0xF9): the single bytes 0x00-0x7F and 0xA1-0xDF, then every
// defined double-byte code from 0x8140 to 0xFC4B, in ascending order of the code, each with its
// Unicode code point (some code points have two codes).
#include <span>

#include "foundation/types.h"

struct RuntimeCharacter {
    u16 shiftJis;
    u16 unicode;
};

// Made once, from the system's converter for the code page; empty when it has none.
std::span<const RuntimeCharacter> runtimeCharacterSet();
