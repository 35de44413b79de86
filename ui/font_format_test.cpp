// Font files: what the writer makes reads back the same; a damaged file fails its load, saying
// what is wrong, and never reads outside itself.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/byte_order.h"
#include "ui/font_testing.h"

namespace {

TEST(FontFile, WhatIsWrittenReadsBackTheSame)
{
    // fonttest::file writes the entries through the file writer, so the read below checks a full
    // round trip.
    std::vector<FontEntry> entries = {fonttest::entry(0x02, fonttest::latinGlyphs()),
                                      fonttest::entry(0x81, {{0x3042, 9}}, "test\\kana")};
    // Four-page storage needs glyph pages 1 to 4, so the glyph is moved to page 1 to keep the
    // entry valid.
    entries[1].storageType = fnt::STORAGE_FOUR_PAGES;
    entries[1].glyphs[0].page = 1;
    entries[1].proportional = false;
    const std::vector<u8> bytes = fonttest::file(entries);
    EXPECT_EQ(rkLoadU32(bytes.data()), 0x00544E46u);
    std::vector<FontEntry> read;
    std::string error;
    ASSERT_TRUE(fontReadFile(bytes.data(), bytes.size(), read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].texturePath, "test\\kana");
    EXPECT_EQ(read[1].groupFlag, 0x81);
    EXPECT_EQ(read[1].storageType, 1);
    EXPECT_FALSE(read[1].proportional);
    // Six columns and five rows of cells per page, times four pages.
    EXPECT_EQ(read[1].capacity(), 6u * 5u * 4u);
    ASSERT_EQ(read[0].glyphs.size(), 6u);
    EXPECT_EQ(read[0].glyphs[1].code, 'B');
    EXPECT_EQ(read[0].glyphs[1].width, 6);
}

TEST(FontFile, DamagedFilesFailWithTheReason)
{
    const std::vector<u8> good = fonttest::file({fonttest::entry(0x02, fonttest::latinGlyphs())});
    // The entry table's offset comes from the header at byte 16, and the glyph table's offset from
    // the entry at byte 4. The cases below edit fields through these two offsets.
    const u32 entry = rkLoadU32(&good[16]);
    const u32 glyphs = rkLoadU32(&good[entry + 4]);
    using Edit = std::function<void(std::vector<u8>&)>;
    auto put32 = [](std::vector<u8>& b, u32 at, u32 v) { rkStoreU32(&b[at], v); };
    // Each case makes one edit to a copy of the good file and names text the error must contain.
    // E.g. a 65-texel cell width is wider than the texture, and byte glyphs + 10 is the second
    // glyph's cell index, set to 200.
    const struct {
        const char* name;
        Edit edit;
        const char* says;
    } cases[] = {
        {"bad magic", [](auto& b) { b[0] = 'X'; }, "bad magic"},
        {"version 2", [](auto& b) { b[4] = 2; }, "version 2"},
        {"shorter than the header", [](auto& b) { b.resize(12); }, "shorter than its header"},
        {"more entries than slots", [](auto& b) { b[6] = 17; }, "at most 16"},
        {"entry table past the end", [&](auto& b) { put32(b, 16, u32(b.size()) - 8); }, "entry table"},
        {"path outside the file", [&](auto& b) { put32(b, entry, 0x7FFFFFF0); }, "outside the file"},
        {"path not terminated", [&](auto& b) { put32(b, entry, u32(b.size()) - 1); b.back() = 'x'; }, "not terminated"},
        {"absolute path", [&](auto& b) { b[rkLoadU32(&b[entry])] = '/'; }, "absolute"},
        {"path that climbs out", [&](auto& b) { const u32 p = rkLoadU32(&b[entry]); b[p] = '.', b[p + 1] = '.', b[p + 2] = '\\'; },
         "climbs out"},
        {"glyphs without a table", [&](auto& b) { put32(b, entry + 4, 0); }, "no glyph table"},
        {"glyph table past the end", [&](auto& b) { put32(b, entry + 12, 1000); }, "glyph table runs past"},
        {"a glyph count that overflows", [&](auto& b) { put32(b, entry + 12, 0xFFFFFFFF); }, "glyph table runs past"},
        {"storage type 2", [&](auto& b) { b[entry + 10] = 2; }, "storage type 2"},
        {"code type 5", [&](auto& b) { b[entry + 11] = 5; }, "code type 5"},
        {"cell width 0", [&](auto& b) { put32(b, entry + 28, 0); }, "cell size 0 x 12"},
        {"negative cell height", [&](auto& b) { put32(b, entry + 32, u32(-12)); }, "cell size"},
        {"cells larger than the texture", [&](auto& b) { put32(b, entry + 28, 65); }, "does not fit"},
        {"texture of no width", [&](auto& b) { put32(b, entry + 24, 0); }, "texture size"},
        {"more glyphs than cells", [&](auto& b) { put32(b, entry + 32, 64); put32(b, entry + 28, 64); }, "glyphs for 1 cells"},
        {"a cell past the texture", [&](auto& b) { b[glyphs + 8 + 2] = 200; }, "names cell 200"},
        {"a page on a one-page texture", [&](auto& b) { b[glyphs + 5] = 1; }, "on page 1"},
        {"page 0 on a four-page texture", [&](auto& b) { b[entry + 10] = 1; }, "on page 0"},
    };
    for (const auto& c : cases) {
        std::vector<u8> bytes = good;
        c.edit(bytes);
        std::vector<FontEntry> read;
        std::string error;
        EXPECT_FALSE(fontReadFile(bytes.data(), bytes.size(), read, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        // The reader leaves its output empty on every failure, whatever the case.
        EXPECT_TRUE(read.empty()) << c.name;
        // The resource fails its load the same way and keeps nothing.
        std::string why;
        EXPECT_EQ(fonttest::load(bytes, &why), nullptr) << c.name;
        // The resource reports the reader's message word for word.
        EXPECT_EQ(why, error) << c.name;
    }
}

} // namespace
