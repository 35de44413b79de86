#pragma once
// The timeline file ("SDL", version 17), shared by its loader (rScheduler) and its writer.
//
// Little-endian. A 20-byte header (magic, version, track count, length word, marker track,
// string-pool offset), then 24-byte tracks (kind, member type, key count, line or owner track,
// name, class id or element index, key table, value table). Key tables hold one u32 per key
// (frame in bits 0-23, mode in bits 24-31); value tables one element per key. Names, texts and
// resource records ({u32 class id, path}) lie in the string pool; offset 0 there means none.
#include "foundation/types.h"

namespace sdl {

constexpr u32 kMagic = 0x004C4453; // "SDL\0"
constexpr u16 kVersion = 17;
constexpr u32 kHeaderSize = 20;
constexpr u32 kTrackSize = 24;

// The header's length word.
constexpr u32 kLengthMask = 0x00FFFFFF;
constexpr u32 kFloorFrameFlag = 0x01000000;

// A key word.
constexpr u32 kKeyFrameMask = 0x00FFFFFF;
constexpr u32 kKeyModeShift = 24;
constexpr u32 makeKey(u32 frame, u8 mode) { return (frame & kKeyFrameMask) | u32(mode) << kKeyModeShift; }
constexpr u32 keyFrame(u32 key) { return key & kKeyFrameMask; }
constexpr u8 keyMode(u32 key) { return u8(key >> kKeyModeShift); }

enum Kind : u8 {
    KIND_NAMED = 1,     // a named entry the player ignores
    KIND_UNIT = 2,      // creates a unit of the class on the move line and keeps it alive
    KIND_OBJECT = 3,    // the first object of the class a "classref" member of the main system holds
    KIND_IGNORED = 4,
    KIND_SUBOBJECT = 5, // the object a "class"/"classref" member of the owner track's object holds
    KIND_INTEGER = 6,   // value tracks from here on
    KIND_FLOAT4 = 7,
    KIND_REAL = 8,
    KIND_BOOL = 9,
    KIND_TRACKREF = 10,
    KIND_RESOURCE = 11,
    KIND_STRING = 12,
    KIND_EVENT = 13,
    KIND_MATRIX = 14,
    KIND_LAST = KIND_MATRIX,
};

enum Mode : u8 {
    MODE_STEP = 0,
    MODE_RAMP = 1,     // the key's value plus the time since the key
    MODE_TRIGGER = 2,  // applied only in the update that passes the key
    MODE_LINEAR = 3,
    MODE_RAMP_ALT = 4, // as MODE_RAMP
    MODE_SPLINE = 5,   // Catmull-Rom towards the next key; linear for integers
    // 6 and up: nothing for integers, a step for the rest
};

constexpr bool isValueKind(u8 kind) { return kind >= KIND_INTEGER && kind <= KIND_LAST; }
// Kinds that name a member of another track's object.
constexpr bool hasOwner(u8 kind) { return kind >= KIND_SUBOBJECT && kind <= KIND_LAST; }
constexpr bool hasClass(u8 kind) { return kind == KIND_UNIT || kind == KIND_OBJECT; }

// Bytes of one element of a value table.
constexpr u32 valueSize(u8 kind)
{
    switch (kind) {
    case KIND_FLOAT4: return 16;
    case KIND_BOOL: return 1;
    case KIND_MATRIX: return 64;
    default: return isValueKind(kind) ? 4 : 0;
    }
}
// Floats per element of the real-valued kinds.
constexpr u32 realCount(u8 kind) { return kind == KIND_FLOAT4 ? 4 : kind == KIND_REAL ? 1 : kind == KIND_MATRIX ? 16 : 0; }

} // namespace sdl
