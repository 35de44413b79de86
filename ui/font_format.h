#pragma once
// The font file ("fnt" in the native folder, loaded by rFont): glyph textures named by resource
// path with their glyph tables. Little-endian; offsets from the start of the file.
//
//   header (20 bytes)
//     0  u32  magic 0x00544E46 ("FNT" and a zero)
//     4  u16  version, 1
//     6  u16  entry count (one glyph texture each, at most kMaxEntries)
//     8  8 bytes, not read
//    16  u32  offset of the entry table
//   entry (40 bytes)
//     0  u32  offset of the texture's resource path (zero-terminated, no extension)
//     4  u32  offset of the glyph table (glyph count FontGlyph records), 0 for none
//     8  u16  group flag: bit n set serves font group n
//    10  u8   storage type: 0 one page (white texels, coverage in alpha); 1 four pages, page 1 in
//             the blue byte of each A8R8G8B8 texel, 2 green, 3 red, 4 alpha
//    11  u8   code type of the glyph codes: 0 Shift-JIS codes, 1 Unicode code points
//    12  u32  glyph count
//    16  u32  not read
//    20  s32  texture height      24  s32  texture width
//    28  s32  cell width          32  s32  cell height
//    36  u8   proportional flag, then 3 unused bytes
//   FontGlyph (8 bytes): u16 code, u16 cell index, u8 width in texels, u8 page (0 for storage
//   type 0, 1-4 for type 1), 2 unused bytes.
//
// Cell geometry: columns = texture width / cell width, rows = texture height / cell height,
// cells per page = columns x rows; a glyph's cell is its cell index modulo the cells per page.
// A file is checked whole before anything is made from it: every offset, count and index must
// lie inside the file and the tables it names.
#include <string>
#include <vector>

#include "foundation/types.h"

namespace fnt {

constexpr u32 kMagic = 0x00544E46;
constexpr u16 kVersion = 1;
constexpr u32 kHeaderSize = 20;
constexpr u32 kEntrySize = 40;
constexpr u32 kGlyphSize = 8;
constexpr u32 kMaxEntries = 16;       // the font system's resource slots
constexpr s32 kMaxTextureSize = 16384;
constexpr u64 kMaxFileSize = 16u << 20;

enum : u8 { STORAGE_ONE_PAGE = 0, STORAGE_FOUR_PAGES = 1 };
enum : u8 { CODE_SHIFT_JIS = 0, CODE_UNICODE = 1 };

} // namespace fnt

struct FontGlyph {
    u16 code;
    u16 cell;
    u8 width;
    u8 page;
    u8 unused[2];
};
static_assert(sizeof(FontGlyph) == 8);

// One glyph texture of a file, as read.
struct FontEntry {
    std::string texturePath;
    u16 groupFlag = 0;
    u8 storageType = 0;
    u8 codeType = fnt::CODE_UNICODE;
    s32 textureWidth = 0, textureHeight = 0;
    s32 cellWidth = 0, cellHeight = 0;
    bool proportional = true;
    std::vector<FontGlyph> glyphs;

    // Cells per page, times 4 for storage type 1.
    u32 capacity() const;
};

// Cells of one page of a texture; 0 when a cell does not fit.
u32 fontCellsPerPage(s32 textureWidth, s32 textureHeight, s32 cellWidth, s32 cellHeight);

// Reads a whole file; false (with what is wrong in `error`) for anything damaged.
bool fontReadFile(const u8* data, size_t size, std::vector<FontEntry>& out, std::string& error);
// Writes entries in the file layout; false when an entry breaks a rule fontReadFile checks.
bool fontWriteFile(const std::vector<FontEntry>& entries, std::vector<u8>& out, std::string& error);
