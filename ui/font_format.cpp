/*
 * Reads and writes the font file layout, with one rule check, checkEntry, shared by both
 * directions. fontReadFile checks the header first, then the bounds of the entry table. For each
 * entry it then checks the path offset and its terminator, then the bounds of the glyph table,
 * then the field rules in checkEntry. It fills a local vector and moves it into `out` only after
 * every entry passes, so on any failure `out` is empty. fontWriteFile runs checkEntry on every
 * entry before writing any byte, then lays the file out and refuses a result past the size cap.
 */
#include "ui/font_format.h"

#include <cstring>

#include "foundation/binary_view.h"
#include "foundation/byte_order.h"
#include "resource/resource_system.h"

namespace {

// Prefixes a message with the entry index, so an error reads like "entry 0: storage type 2 is
// unknown".
std::string at(u32 entry, const std::string& what) { return "entry " + std::to_string(entry) + ": " + what; }

// The rules every entry keeps, whether read or about to be written.
bool checkEntry(const FontEntry& e, u32 index, std::string& error)
{
    const char* why = nullptr;
    if (!sResource::isAcceptablePath(e.texturePath.c_str(), &why)) {
        error = at(index, std::string("the texture path is ") + why);
        return false;
    }
    // Only storage types 0 and 1 pass.
    if (e.storageType > fnt::STORAGE_FOUR_PAGES) {
        error = at(index, "storage type " + std::to_string(e.storageType) + " is unknown");
        return false;
    }
    if (e.codeType > fnt::CODE_UNICODE) {
        error = at(index, "code type " + std::to_string(e.codeType) + " is unknown");
        return false;
    }
    // Both texture sides must lie in 1..kMaxTextureSize; zero and negative values fail here.
    if (e.textureWidth <= 0 || e.textureHeight <= 0 || e.textureWidth > fnt::kMaxTextureSize ||
        e.textureHeight > fnt::kMaxTextureSize) {
        error = at(index, "the texture size " + std::to_string(e.textureWidth) + " x " + std::to_string(e.textureHeight) +
                              " is out of range");
        return false;
    }
    // A cell must be positive and no larger than the texture on either axis, so every page holds
    // at least one cell.
    if (e.cellWidth <= 0 || e.cellHeight <= 0 || e.cellWidth > e.textureWidth || e.cellHeight > e.textureHeight) {
        error = at(index, "the cell size " + std::to_string(e.cellWidth) + " x " + std::to_string(e.cellHeight) +
                              " does not fit the texture");
        return false;
    }
    // A page count past the cells is refused; e.g. a single 64 x 64 cell on a 64 x 64 texture
    // gives capacity 1, so six glyphs fail.
    const u32 capacity = e.capacity();
    if (e.glyphs.size() > capacity) {
        error = at(index, std::to_string(e.glyphs.size()) + " glyphs for " + std::to_string(capacity) + " cells");
        return false;
    }
    for (size_t g = 0; g < e.glyphs.size(); ++g) {
        const FontGlyph& glyph = e.glyphs[g];
        // One-page textures allow only page 0, and four-page textures only pages 1 to 4; page 0 on
        // a four-page texture fails.
        const bool pageFits = e.storageType == fnt::STORAGE_ONE_PAGE
                                  ? glyph.page == 0
                                  : glyph.page >= 1 && glyph.page <= 4;
        // The cell index is checked against the capacity of all pages together, not against the
        // cells of one page.
        if (glyph.cell >= capacity || !pageFits) {
            error = at(index, "glyph " + std::to_string(g) + " (code " + std::to_string(glyph.code) + ") names cell " +
                                  std::to_string(glyph.cell) + " on page " + std::to_string(glyph.page) +
                                  ", which the texture does not have");
            return false;
        }
    }
    return true;
}

} // namespace

// Integer division drops partial columns and rows; e.g. a 64 x 64 texture with 10 x 12 cells gives
// 6 columns x 5 rows = 30 cells.
u32 fontCellsPerPage(s32 textureWidth, s32 textureHeight, s32 cellWidth, s32 cellHeight)
{
    if (textureWidth <= 0 || textureHeight <= 0 || cellWidth <= 0 || cellHeight <= 0)
        return 0;
    return u32(textureWidth / cellWidth) * u32(textureHeight / cellHeight);
}

u32 FontEntry::capacity() const
{
    // The product is formed in 64 bits before the clamp; e.g. 30 cells per page on a four-page
    // texture give 120.
    const u64 cells = u64(fontCellsPerPage(textureWidth, textureHeight, cellWidth, cellHeight)) *
                      (storageType == fnt::STORAGE_FOUR_PAGES ? 4 : 1);
    // Cell indexes are 16 bits: cells past them cannot be named.
    return cells > 0x10000 ? 0x10000 : u32(cells);
}

bool fontReadFile(const u8* data, size_t size, std::vector<FontEntry>& out, std::string& error)
{
    // Cleared first, so every failure path below returns with `out` empty.
    out.clear();
    if (!data || size < fnt::kHeaderSize) {
        error = "the file is shorter than its header";
        return false;
    }
    // The size cap is checked before anything is parsed.
    if (size > fnt::kMaxFileSize) {
        error = "the file is larger than " + std::to_string(fnt::kMaxFileSize) + " bytes";
        return false;
    }
    const RkBinaryView b(data, size);
    if (b.u32At(0) != fnt::kMagic) {
        error = "this is not a font file (bad magic)";
        return false;
    }
    if (b.u16At(4) != fnt::kVersion) {
        error = "font file version " + std::to_string(b.u16At(4)) + " is not " + std::to_string(fnt::kVersion);
        return false;
    }
    // Bytes 8 to 15 of the header are skipped; only the count at 6 and the table offset at 16 are
    // used.
    const u32 count = b.u16At(6);
    const u64 table = b.u32At(16);
    if (count > fnt::kMaxEntries) {
        error = std::to_string(count) + " glyph textures; at most " + std::to_string(fnt::kMaxEntries) + " are served";
        return false;
    }
    // The bounds check covers count records of kEntrySize bytes starting at the table offset.
    if (!b.hasRecords(table, count, fnt::kEntrySize)) {
        error = "the entry table runs past the end of the file";
        return false;
    }
    std::vector<FontEntry> entries(count);
    for (u32 i = 0; i < count; ++i) {
        // Each entry is read through its own 40-byte view, so the field offsets below are relative
        // to the entry.
        const RkBinaryView e = b.sub(table + u64(i) * fnt::kEntrySize, fnt::kEntrySize);
        FontEntry& entry = entries[i];
        const u64 path = e.u32At(0);
        const u64 glyphs = e.u32At(4);
        const u64 glyphCount = e.u32At(12);
        // The path offset is checked against the file size before textAt reads from it.
        if (path >= size) {
            error = at(i, "the texture path lies outside the file");
            return false;
        }
        if (!b.textAt(path, entry.texturePath)) {
            error = at(i, "the texture path is not terminated inside the file");
            return false;
        }
        // Height is stored before width, at offsets 20 and 24.
        entry.groupFlag = e.u16At(8);
        entry.storageType = e.u8At(10);
        entry.codeType = e.u8At(11);
        entry.textureHeight = e.s32At(20);
        entry.textureWidth = e.s32At(24);
        entry.cellWidth = e.s32At(28);
        entry.cellHeight = e.s32At(32);
        entry.proportional = e.u8At(36) != 0;
        // Offset 0 stands for "no glyph table", so a nonzero count with it is refused rather than
        // read from the header.
        if (glyphCount && !glyphs) {
            error = at(i, std::to_string(glyphCount) + " glyphs but no glyph table");
            return false;
        }
        if (!b.hasRecords(glyphs, glyphCount, fnt::kGlyphSize)) {
            error = at(i, "the glyph table runs past the end of the file");
            return false;
        }
        // Glyph records are read through the whole-file view at absolute offsets, 8 bytes apart;
        // the two unused bytes become zero.
        entry.glyphs.resize(size_t(glyphCount));
        for (u64 g = 0; g < glyphCount; ++g) {
            const u64 p = glyphs + g * fnt::kGlyphSize;
            entry.glyphs[g] = {b.u16At(p), b.u16At(p + 2), b.u8At(p + 4), b.u8At(p + 5), {0, 0}};
        }
        // The field rules run only after the entry is fully read, so checkEntry sees every glyph.
        if (!checkEntry(entry, i, error))
            return false;
    }
    // Entries reach the caller only after every one of them has passed.
    out = std::move(entries);
    return true;
}

bool fontWriteFile(const std::vector<FontEntry>& entries, std::vector<u8>& out, std::string& error)
{
    out.clear();
    if (entries.size() > fnt::kMaxEntries) {
        error = std::to_string(entries.size()) + " glyph textures; at most " + std::to_string(fnt::kMaxEntries);
        return false;
    }
    // Every entry is checked before any byte is laid out, so a failure leaves `out` empty.
    for (u32 i = 0; i < entries.size(); ++i)
        if (!checkEntry(entries[i], i, error))
            return false;
    // Header, entry table, then each entry's path and glyph table.
    std::vector<u8> bytes(fnt::kHeaderSize + entries.size() * fnt::kEntrySize);
    rkStoreU32(&bytes[0], fnt::kMagic);
    rkStoreU16(&bytes[4], fnt::kVersion);
    rkStoreU16(&bytes[6], u16(entries.size()));
    // The entry table follows the header directly, at offset 20.
    rkStoreU32(&bytes[16], fnt::kHeaderSize);
    for (u32 i = 0; i < entries.size(); ++i) {
        const FontEntry& entry = entries[i];
        // The path goes at the current end of the buffer, followed by a zero terminator.
        const u32 path = u32(bytes.size());
        bytes.insert(bytes.end(), entry.texturePath.begin(), entry.texturePath.end());
        bytes.push_back(0);
        // Pads to a multiple of 4; e.g. "test\kana" is 9 bytes plus the terminator, which is 10,
        // so 2 zero bytes follow.
        while (bytes.size() % 4)
            bytes.push_back(0);
        // An entry without glyphs gets offset 0, which the reader takes as having no table.
        const u32 glyphs = entry.glyphs.empty() ? 0 : u32(bytes.size());
        for (const FontGlyph& g : entry.glyphs) {
            u8 record[fnt::kGlyphSize] = {};
            rkStoreU16(record, g.code);
            rkStoreU16(record + 2, g.cell);
            record[4] = g.width;
            record[5] = g.page;
            bytes.insert(bytes.end(), record, record + fnt::kGlyphSize);
        }
        // The entry pointer is taken only after the inserts above, because inserting can move the
        // buffer's storage.
        u8* e = &bytes[fnt::kHeaderSize + i * fnt::kEntrySize];
        rkStoreU32(e, path);
        rkStoreU32(e + 4, glyphs);
        rkStoreU16(e + 8, entry.groupFlag);
        e[10] = entry.storageType;
        e[11] = entry.codeType;
        rkStoreU32(e + 12, u32(entry.glyphs.size()));
        // The signed sizes are stored as their 32-bit pattern; the reader reads them back as s32.
        rkStoreU32(e + 20, u32(entry.textureHeight));
        rkStoreU32(e + 24, u32(entry.textureWidth));
        rkStoreU32(e + 28, u32(entry.cellWidth));
        rkStoreU32(e + 32, u32(entry.cellHeight));
        e[36] = entry.proportional ? 1 : 0;
    }
    // The size cap is checked on the finished layout, since the paths and glyph tables are only
    // known after building it.
    if (bytes.size() > fnt::kMaxFileSize) {
        error = "the font file would be larger than " + std::to_string(fnt::kMaxFileSize) + " bytes";
        return false;
    }
    out = std::move(bytes);
    return true;
}
