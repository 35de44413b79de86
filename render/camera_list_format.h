#pragma once
// The camera-list file ("LCM", extension "lcm", little-endian; offsets from the start of the
// file):
//
//   0   4      magic "LCM" and a zero byte
//   4   2      version 1
//   6   2      cut count N (at most 256)
//   8   4 x N  offset of each cut record; 0 for an empty cut
//
// Cut record (28 bytes): u32 frame count F (at least 1), u32 field-of-view type (0 vertical,
// otherwise horizontal), u32 reserved (0), then the offsets of four arrays of F entries each:
// camera positions (3 floats), target positions (3 floats), orientations (quaternions x, y, z,
// w), fields of view (1 float, degrees). Writers put the arrays after the cut records, cut by
// cut, in that order; readers only need every array inside the file. An orientation turns
// (0, 0, -1) into the view direction and (0, 1, 0) into the camera's up vector; the distance
// from the position to the target is kept for the camera's target point.
//
// rCameraList (render/camera_list.h) reads it; tools/camera_list_writer.h describes the text the
// content builder makes it from.
#include "foundation/types.h"

namespace lcm {

constexpr u32 kMagic = 0x004D434C; // "LCM\0"
constexpr u16 kVersion = 1;
constexpr u32 kHeaderSize = 8;
constexpr u32 kMaxCuts = 256;
constexpr u32 kCutRecordSize = 28;
// Bytes of one entry of each array, in record order.
constexpr u32 kEntrySizes[4] = {12, 12, 16, 4};
// Frames a cut may hold (about nine hours at 30 frames a second), so a count read from a file
// never asks for more memory than a real camera list needs.
constexpr u32 kMaxFrames = 1u << 20;

} // namespace lcm
