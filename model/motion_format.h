#pragma once
// Motion files (little-endian; every offset counts from the start of the file).
//
// Motion list ("LMT", extension "lmt"):
//    0  4  magic "LMT" and a zero byte      4  2  version 51      6  2  motion count N
//    8  4 x N  offset of each motion record (0: no motion under that number)
// Motion record (84 words, 16-byte aligned):
//    0  offset of the track table     1  track count     2  frame count
//    3  loop frame (s32; negative: the motion plays once and holds its last frame)
//    4-6  root displacement over one loop (x, y, z)    7  zero
//    8-11 root rotation over one loop (quaternion x, y, z, w)
//   12-29, 30-47, 48-65, 66-83  four sequence tracks: 16 reserved words, the entry count, the
//         offset of the entries (8 bytes each: u32 event bits, u32 duration in frames; the
//         entries are laid end to end from frame 0)
// Track (32 bytes): 0 key format, 1 channel, 2 joint kind (2: leave the joint's kind),
//    3 joint number, 4 channel weight (f32), 8 key data size, 12 key data offset (4-byte
//    aligned), 16 end value x, y, z, w: the value at the frame count (after the last key).
//
// Motion ("MOT", extension "mot"): one motion whose tracks are the entries.
//    0  4  magic "MOT" and a zero byte      4  2  version 49      6  2  entry count N
//    8  4  frame count    12  4  loop frame (s32, as above)
//   16  3 floats root displacement over one loop    28  4 floats root rotation over one loop
//   44  N entries of 32 bytes: 0 key format, 1 channel, 2 joint kind, 3 joint number,
//       4 u32 key count, 8 key data size, 12 key data offset, 16 end value x, y, z,
//       28 end value w (f32 bits); each entry's key data follows, padded to 4 bytes.
//
// Key formats:
//   1  vector, one x, y, z (3 floats) per frame     2  vector, one constant x, y, z
//   9  vector keys of 16 bytes: x, y, z, u32 frames to the next key (0 on the last)
//   3  rotation, one x, y, z per frame (w = sqrt(max(0, 1 - x^2 - y^2 - z^2)))
//   4  rotation, one constant x, y, z (w as for 3)
//   6  rotation keys of 8 bytes (u32 a, b): phi = a bits 0-16, theta = a bits 17-31 with b
//      bits 0-1 above them (17 bits), both x (pi/2) / 131071; v = b bits 2-20 / 524287; the
//      signs of x, y, z in b bits 21-23; b bits 24-31 frames to the next key (0 on the last)
//   7  rotation, one u32 per frame: phi = bits 0-8, theta = bits 9-17, both x (pi/2) / 511;
//      v = bits 18-28 / 2047; the signs of x, y, z in bits 29-31
// Formats 6 and 7: w = 1 - v^2, s = sqrt(1 - w^2), x = sin phi cos theta s, y = sin theta s,
// z = cos phi cos theta s. Any other format reads as the zero vector or the identity rotation.
//
// rMotionList (model/motion_list_resource.h) and rMotion (model/motion_resource.h) read them;
// tools/motion_writer.h writes them.
#include "foundation/types.h"

namespace lmt {

constexpr u32 kListMagic = 0x00544D4C; // "LMT\0"
constexpr u16 kListVersion = 51;
constexpr u32 kListHeaderSize = 8;
constexpr u32 kRecordSize = 84 * 4;
constexpr u32 kRecordAlign = 16;
constexpr u32 kTrackSize = 32;
constexpr u32 kSequenceTracks = 4;
constexpr u32 kSequenceWords = 18;
constexpr u32 kSequenceEntrySize = 8;

constexpr u32 kMotMagic = 0x00544F4D; // "MOT\0"
constexpr u16 kMotVersion = 49;
constexpr u32 kMotHeaderSize = 44;
constexpr u32 kMotEntrySize = 32;

// Record words.
enum : u32 {
    R_TRACKS = 0, R_TRACK_COUNT = 1, R_FRAMES = 2, R_LOOP = 3, R_ROOT_TRANS = 4, R_ROOT_QUAT = 8,
    R_SEQUENCE = 12,
};
constexpr u32 kSequenceCountWord = 16; // within a sequence track
constexpr u32 kSequenceOffsetWord = 17;

enum KeyFormat : u8 {
    KEY_VECTOR_FRAMES = 1, KEY_VECTOR_CONSTANT = 2, KEY_ROTATION_FRAMES = 3, KEY_ROTATION_CONSTANT = 4,
    KEY_ROTATION_KEYS = 6, KEY_ROTATION_PACKED = 7, KEY_VECTOR_KEYS = 9,
};

enum Channel : u8 {
    CH_ROTATION = 0, CH_TRANSLATION = 1, CH_SCALE = 2, CH_ROOT_TRANSLATION = 3, CH_ROOT_ROTATION = 4,
    CH_COUNT = 5,
};
constexpr bool isRotationChannel(u32 channel) { return channel == CH_ROTATION || channel == CH_ROOT_ROTATION; }
constexpr bool isRotationFormat(u32 format)
{
    return format == KEY_ROTATION_FRAMES || format == KEY_ROTATION_CONSTANT || format == KEY_ROTATION_KEYS ||
           format == KEY_ROTATION_PACKED;
}
constexpr bool isVectorFormat(u32 format)
{
    return format == KEY_VECTOR_FRAMES || format == KEY_VECTOR_CONSTANT || format == KEY_VECTOR_KEYS;
}
// Bytes of one frame, one constant or one key of a format; 0 for a format that names none.
constexpr u32 keySize(u32 format)
{
    switch (format) {
    case KEY_VECTOR_FRAMES:
    case KEY_VECTOR_CONSTANT:
    case KEY_ROTATION_FRAMES:
    case KEY_ROTATION_CONSTANT: return 12;
    case KEY_ROTATION_KEYS: return 8;
    case KEY_ROTATION_PACKED: return 4;
    case KEY_VECTOR_KEYS: return 16;
    default: return 0;
    }
}
constexpr bool isKeyedFormat(u32 format) { return format == KEY_ROTATION_KEYS || format == KEY_VECTOR_KEYS; }
constexpr bool isConstantFormat(u32 format) { return format == KEY_VECTOR_CONSTANT || format == KEY_ROTATION_CONSTANT; }

// Joint kinds of a track: 2 leaves the joint's kind as it is.
constexpr u8 kKeepKind = 2;
// The longest span a key of format 6 can give.
constexpr u32 kMaxPackedDuration = 255;

} // namespace lmt
