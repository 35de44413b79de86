/*
 * Reads and writes the anm sprite animation format. sprAnmParse checks each count against the file
 * before reading the records it covers. It builds into a local SprAnmData, so on failure `out` is
 * left unchanged. It also splits the cells into groups, which sprAnmWrite does not write.
 * sprAnmWrite checks the pivots, the counts and each piece's coordinates, writes zeros into the
 * reserved fields, and replaces `out` only when every check passes.
 */
#include "ui/sprite_anim_format.h"

#include "foundation/byte_order.h"

namespace {

// A 5-bit field in 16-pixel steps from 16: field 3 gives 3 * 16 + 16 = 64, and field 31 gives 512.
u32 pivotOf(u16 word, u32 shift) { return (word >> shift & 31) * anm::kPivotStep + anm::kMinPivot; }

bool pivotFits(u32 pivot)
{
    // Only values that pivotOf can produce pass, so the packing below round-trips.
    return pivot >= anm::kMinPivot && pivot <= anm::kMaxPivot && pivot % anm::kPivotStep == 0;
}

} // namespace

bool sprAnmParse(RkBinaryView file, SprAnmData& out, std::string& error)
{
    if (!file.has(0, anm::kHeaderSize)) {
        error = "the file is shorter than its " + std::to_string(anm::kHeaderSize) + "-byte header";
        return false;
    }
    SprAnmData data;
    const u16 pivot = file.u16At(2);
    data.pivotX = pivotOf(pivot, 2);
    data.pivotY = pivotOf(pivot, 7);
    // Both counts are 16 bits; the word at offset 0 is not read.
    const u32 spriteCount = file.u16At(4), cellCount = file.u16At(6);
    if (!file.hasRecords(anm::kHeaderSize, cellCount, anm::kCellSize)) {
        error = std::to_string(cellCount) + " cells run past the end of the file";
        return false;
    }
    data.cells.resize(cellCount);
    for (u32 c = 0; c < cellCount; ++c) {
        const u8* bytes = file.bytesAt(anm::kHeaderSize + u64(c) * anm::kCellSize, anm::kCellSize);
        std::copy(bytes, bytes + anm::kCellSize, data.cells[c].bytes);
        // A group starts at cell 0 and after every cell whose byte 3 is above kCellGroupEnd. For
        // byte 3 values 10, 70, 5, 6 this gives groups {0, 2} and {2, 2}.
        if (c == 0 || data.cells[c - 1].bytes[3] > anm::kCellGroupEnd) // a trailing run is a group too
            data.groups.push_back({c, 0});
        ++data.groups.back().count;
    }

    // Sprites begin right after the cells. `at` then walks their records, whose lengths vary.
    u64 at = anm::kHeaderSize + u64(cellCount) * anm::kCellSize;
    data.sprites.resize(spriteCount);
    for (u32 s = 0; s < spriteCount; ++s) {
        if (!file.has(at, 4)) {
            error = "sprite " + std::to_string(s) + " of " + std::to_string(spriteCount) +
                    " starts past the end of the file";
            return false;
        }
        const u32 pieces = file.u32At(at);
        at += 4;
        // Checked before the resize, so the vector grows only to a count the file can hold.
        if (!file.hasRecords(at, pieces, anm::kPieceSize)) {
            error = "the " + std::to_string(pieces) + " pieces of sprite " + std::to_string(s) +
                    " run past the end of the file";
            return false;
        }
        std::vector<SprAnmPiece>& sprite = data.sprites[s];
        sprite.resize(pieces);
        for (SprAnmPiece& piece : sprite) {
            const u16 high = file.u16At(at + 4), textureHigh = file.u16At(at + 14);
            // The 10-bit coordinates take bits 8-9 from the words at 4 and 14. A low byte 0x34
            // with high bits 2 gives u 0x234.
            piece.u = u16(file.u8At(at) | (textureHigh & 3) << 8);
            piece.v = u16(file.u8At(at + 1) | (textureHigh >> 2 & 3) << 8);
            piece.x = u16(file.u8At(at + 2) | (high & 3) << 8);
            piece.y = u16(file.u8At(at + 3) | (high >> 2 & 3) << 8);
            piece.width = file.u16At(at + 8);
            piece.height = file.u16At(at + 10);
            // The scales are reread as signed, so negative values mirror the piece.
            piece.scaleX = s16(file.u16At(at + 16));
            piece.scaleY = s16(file.u16At(at + 18));
            at += anm::kPieceSize;
        }
    }
    out = std::move(data);
    return true;
}

bool sprAnmWrite(const SprAnmData& data, std::vector<u8>& out, std::string& error)
{
    if (!pivotFits(data.pivotX) || !pivotFits(data.pivotY)) {
        error = "the pivot " + std::to_string(data.pivotX) + ", " + std::to_string(data.pivotY) +
                " is not in 16-pixel steps from 16 to 512";
        return false;
    }
    if (data.sprites.size() > 0xFFFF || data.cells.size() > 0xFFFF) {
        error = "more than 65535 sprites or cells";
        return false;
    }
    std::vector<u8> bytes;
    rkAppendU16(bytes, 0);
    // The inverse of pivotOf: pivot 64 packs as (64 - 16) / 16 = 3.
    rkAppendU16(bytes, u16((data.pivotX - anm::kMinPivot) / anm::kPivotStep << 2 |
                           (data.pivotY - anm::kMinPivot) / anm::kPivotStep << 7));
    rkAppendU16(bytes, u16(data.sprites.size()));
    rkAppendU16(bytes, u16(data.cells.size()));
    for (const SprAnmCell& cell : data.cells)
        bytes.insert(bytes.end(), cell.bytes, cell.bytes + anm::kCellSize);
    for (size_t s = 0; s < data.sprites.size(); ++s) {
        rkAppendU32(bytes, u32(data.sprites[s].size()));
        for (const SprAnmPiece& p : data.sprites[s]) {
            // Checked before any byte of the piece is appended; a failure leaves `out` as it was.
            if (p.u > anm::kMaxCoordinate || p.v > anm::kMaxCoordinate || p.x > anm::kMaxCoordinate ||
                p.y > anm::kMaxCoordinate) {
                error = "a piece of sprite " + std::to_string(s) + " lies beyond 1023 texels or pixels";
                return false;
            }
            bytes.push_back(u8(p.u));
            bytes.push_back(u8(p.v));
            bytes.push_back(u8(p.x));
            bytes.push_back(u8(p.y));
            // Bits 8-9 of x go into bits 0-1, and those of y into bits 2-3. Width and height take
            // whole 16-bit words, so they need no check.
            rkAppendU16(bytes, u16(p.x >> 8 | (p.y >> 8) << 2));
            rkAppendU16(bytes, 0);
            rkAppendU16(bytes, p.width);
            rkAppendU16(bytes, p.height);
            rkAppendU16(bytes, 0);
            rkAppendU16(bytes, u16(p.u >> 8 | (p.v >> 8) << 2));
            rkAppendU16(bytes, u16(p.scaleX));
            rkAppendU16(bytes, u16(p.scaleY));
        }
    }
    // The size is only known once every piece is written, so the cap is checked last.
    if (bytes.size() > anm::kMaxFileSize) {
        error = "the animation would be larger than " + std::to_string(anm::kMaxFileSize) + " bytes";
        return false;
    }
    out = std::move(bytes);
    return true;
}
