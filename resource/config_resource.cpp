/*
 * Loads a CFG table of default texts and answers lookups by section, key and variant. `load` reads
 * the whole stream, and `parse` checks the header, the section table and every string offset
 * against the bytes. It then builds `Section` records whose text pointers point straight into that
 * byte buffer, so the sections are valid only while `mBytes` is left untouched. Sections are
 * swapped in only after every check passes, and any failure goes through `fail`, which records the
 * reason and drops all content. `find` then scans the sections linearly.
 */
#include "resource/config_resource.h"

#include <cstdio>
#include <cstring>

#include "foundation/ascii_text.h"
#include "foundation/binary_view.h"
#include "foundation/stream.h"
#include "resource/config_format.h"

RK_REGISTER_CLASS(rConfig, cResource)

namespace {

// Files larger than 16 << 20 = 16,777,216 bytes are refused by `rkReadWholeStream`.
constexpr u64 kMaxFileSize = 16u << 20;


} // namespace

// Prints the reason with the resource path and clears both the bytes and the sections, so a failed
// load never leaves half a table; it returns false so callers can write `return fail(...)`.
bool rConfig::fail(std::string why)
{
    mError = std::move(why);
    std::fprintf(stderr, "Config table %s: %s\n", mPath, mError.c_str());
    mBytes.clear();
    mSections.clear();
    return false;
}

bool rConfig::load(RkStream& stream)
{
    // Unloading first means a failed load leaves the resource empty, not holding the previous
    // table.
    unload();
    std::vector<u8> bytes;
    std::string error;
    if (!rkReadWholeStream(stream, kMaxFileSize, bytes, error))
        return fail(error);
    // `parse` has already reported the failure through `fail`.
    if (!parse(bytes))
        return false;
    // Swapping hands over the vector's buffer without copying, so the `const char*` pointers built
    // by `parse` keep pointing at valid bytes.
    mBytes.swap(bytes);
    return true;
}

bool rConfig::parse(const std::vector<u8>& bytes)
{
    // Header layout: u32 magic at 0, u16 version at 4, u16 section count at 6, u32 string-area
    // offset at 8.
    const RkBinaryView b(bytes);
    if (!b.has(0, cfg::kHeaderSize) || b.u32At(0) != cfg::kMagic)
        return fail("not a CFG file");
    if (b.u16At(4) != cfg::kVersion)
        return fail("unsupported version " + rkNumberText(b.u16At(4)));
    const u32 count = b.u16At(6);
    const u64 strings = b.u32At(8);
    if (!b.hasRecords(cfg::kHeaderSize, count, cfg::kSectionSize) || strings > b.size())
        return fail("the section table or the string area lies outside the file");
    // A string must start inside the string area and end with a zero before the end of the file.
    auto text = [&](u32 offset, const char*& out) { return b.textAt(strings + offset, out); };
    // True when `entries` 4-byte offsets starting at file offset `at` all lie inside the file;
    // with 3 entries at offset 100, bytes 100 to 111 must exist.
    auto table = [&](u64 at, u64 entries) { return b.hasRecords(at, entries, 4); };

    std::vector<Section> sections(count);
    for (u32 s = 0; s < count; ++s) {
        // Section records follow the header, 16 bytes each: section 2 starts at 12 + 2 * 16 = 44.
        // Each holds the name offset at +0, columns at +4, rows at +6, the label array at +8 and
        // the row array at +12.
        const u64 at = cfg::kHeaderSize + u64(s) * cfg::kSectionSize;
        const u16 columns = b.u16At(at + 4), rows = b.u16At(at + 6);
        // These two are plain file offsets, while name, label and cell offsets are relative to the
        // string area.
        const u64 labels = b.u32At(at + 8), rowTable = b.u32At(at + 12);
        Section& section = sections[s];
        if (!text(b.u32At(at), section.name))
            return fail("section " + rkNumberText(s) + " has a bad name offset");
        if (!table(labels, columns) || !table(rowTable, rows))
            return fail(std::string("section ") + section.name + " has a table outside the file");
        for (u32 c = 0; c < columns; ++c) {
            const char* label;
            if (!text(b.u32At(labels + 4 * c), label))
                return fail(std::string("section ") + section.name + " has a bad column label");
            section.labels.push_back(label);
        }
        for (u32 r = 0; r < rows; ++r) {
            u64 row = b.u32At(rowTable + 4 * r);
            // A row holds columns + 1 offsets, the key first: with 2 columns that is 3 offsets, 12
            // bytes.
            if (!table(row, u64(columns) + 1))
                return fail(std::string("section ") + section.name + " has a row outside the file");
            std::vector<const char*> cells(columns + 1u);
            for (u32 c = 0; c <= columns; ++c)
                if (!text(b.u32At(row + 4 * c), cells[c]))
                    return fail(std::string("section ") + section.name + " has a bad text offset");
            section.rows.push_back(std::move(cells));
        }
    }
    // The new sections replace the old ones only here, after the whole file has checked out.
    mSections.swap(sections);
    mError.clear();
    return true;
}

void rConfig::unload()
{
    mSections.clear();
    mBytes.clear();
}

// Names and keys match ignoring case. Only the first section with a matching name is searched, and
// within it only the first row with the key.
const char* rConfig::find(const char* section, const char* key, const char* variant) const
{
    if (!section || !key)
        return nullptr;
    for (const Section& s : mSections) {
        if (!rkEqualIgnoringCase(s.name, section))
            continue;
        for (const auto& row : s.rows) {
            if (!rkEqualIgnoringCase(row[0], key))
                continue;
            const size_t columns = s.labels.size();
            // `row[1]` is the first column's text; an empty text counts as no answer.
            const char* answer = columns >= 1 && row[1][0] ? row[1] : nullptr;
            // Column k's label is `labels[k]`, but its text is `row[k + 1]` because `row[0]` is
            // the key. A label matches when it occurs anywhere in `variant`: with labels {"base",
            // "hd"} and variant "hd_wide", a non-empty `row[2]` replaces `row[1]`.
            if (variant && *variant && columns > 1)
                for (size_t k = 1; k < columns; ++k)
                    if (std::strstr(variant, s.labels[k]) && row[k + 1][0])
                        answer = row[k + 1];
            return answer;
        }
        // A matching section without the key ends the search, even if a later section has the same
        // name.
        return nullptr;
    }
    return nullptr;
}
