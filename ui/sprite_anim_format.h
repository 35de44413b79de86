#pragma once
// The sprite animation file ("anm" in the native folder): pieces of one texture grouped into
// numbered sprites. Little-endian:
//
//   offset  size  field
//   0       2     0
//   2       2     pivot word: pivot x = ((word >> 2) & 31) x 16 + 16, pivot y = ((word >> 7) & 31)
//                 x 16 + 16, in texture pixels
//   4       2     S: sprites
//   6       2     C: cells
//   8       8C    cells (groups of cells, each ending with one whose byte 3 is above 63; indexed,
//                 not drawn)
//   8 + 8C        S sprites, one after another: a 32-bit piece count P, then P pieces of 20 bytes
//
// Piece (one textured quad):
//   0   u bits 0-7          1   v bits 0-7        (the texture rectangle's top left, texels)
//   2   x bits 0-7          3   y bits 0-7        (where it lies in the sprite, pixels)
//   4   u16: bits 0-1 x bits 8-9, bits 2-3 y bits 8-9
//   6   u16 0
//   8   u16 width           10  u16 height        (texels)
//   12  u16 0
//   14  u16: bits 0-1 u bits 8-9, bits 2-3 v bits 8-9
//   16  s16 horizontal scale, 18 s16 vertical scale (256 = 1.0; negative mirrors the piece to the
//       left of its x, or above its y)
//
// Reading checks every count against the file; bytes after the last sprite are ignored.
#include <string>
#include <vector>

#include "foundation/binary_view.h"

namespace anm {
constexpr u32 kHeaderSize = 8;
constexpr u32 kCellSize = 8;
constexpr u32 kPieceSize = 20;
constexpr u32 kMaxCoordinate = 1023; // u, v, x and y have 10 bits
constexpr u32 kMinPivot = 16, kMaxPivot = 512, kPivotStep = 16;
constexpr u32 kCellGroupEnd = 63;    // a cell whose byte 3 is above this ends its group
constexpr u64 kMaxFileSize = 16u << 20;
} // namespace anm

struct SprAnmPiece {
    u16 u = 0, v = 0;   // texture rectangle's top left
    u16 x = 0, y = 0;   // position within the sprite
    u16 width = 0, height = 0;
    s16 scaleX = 256, scaleY = 256;
    bool operator==(const SprAnmPiece&) const = default;
};

struct SprAnmCell {
    u8 bytes[anm::kCellSize] = {};
    bool operator==(const SprAnmCell&) const = default;
};

struct SprAnmCellGroup {
    u32 first = 0, count = 0;
    bool operator==(const SprAnmCellGroup&) const = default;
};

struct SprAnmData {
    u32 pivotX = anm::kMinPivot, pivotY = anm::kMinPivot;
    std::vector<SprAnmCell> cells;
    std::vector<SprAnmCellGroup> groups; // found by parsing; not written
    std::vector<std::vector<SprAnmPiece>> sprites;
};

// Parses a whole file; false (with the reason) when it is damaged.
bool sprAnmParse(RkBinaryView file, SprAnmData& out, std::string& error);
// The file of an animation; false (with the reason) when a value does not fit its field (a pivot
// off the 16-pixel steps, a coordinate above 1023, more than 65535 sprites or cells).
bool sprAnmWrite(const SprAnmData& data, std::vector<u8>& out, std::string& error);
