// Characters and lines: the stepping of both code types and where glyphs land.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/font_text.h"

namespace {

// Decodes until textDecode takes no bytes, checking that textCountCharacters counts the same
// number of steps.
std::vector<u16> decodeAll(const std::string& bytes, u32 codeType)
{
    // The text is given with its terminator and bytes after it, which must never be read.
    std::string text = bytes;
    text.push_back('\0');
    // Had decoding read past the zero, 'A' and 'B' would join the codes.
    text += "\x41\x42";
    std::vector<u16> codes;
    u16 code;
    for (const char* p = text.c_str(); u32 n = textDecode(p, codeType, &code); p += n)
        codes.push_back(code);
    EXPECT_EQ(textCountCharacters(text.c_str(), codeType), codes.size());
    return codes;
}

TEST(TextDecode, BothCodeTypesStepByTheFirstByteAndStopAtTheTerminator)
{
    // F0 and its three continuation bytes each decode alone to code 0; E3 81 cut by the end gives
    // (3 << 12) | (1 << 6) = 0x3040, and E3 cut by a zero gives 0x3000. Shift-JIS 0xB1 and 0xDF
    // lie outside both lead ranges, and lead 0x82 before a zero gives 0x8200.
    struct Case {
        const char* name;
        std::string bytes;
        u32 codeType;
        std::vector<u16> codes;
    } cases[] = {
        {"ASCII", "Ab1", TEXT_CODE_UTF8, {'A', 'b', '1'}},
        {"two and three bytes", "\xC3\xA9\xE3\x81\x82", TEXT_CODE_UTF8, {0xE9, 0x3042}},
        {"a four-byte sequence is four characters of code 0", "A\xF0\x9F\x98\x80Z", TEXT_CODE_UTF8, {'A', 0, 0, 0, 0, 'Z'}},
        {"a stray continuation byte", "\x80" "A", TEXT_CODE_UTF8, {0, 'A'}},
        {"cut short by the end: missing bytes are 0", "A\xE3\x81", TEXT_CODE_UTF8, {'A', 0x3040}},
        {"a zero inside a sequence ends the text", std::string("A\xE3\0\x81\x82", 5), TEXT_CODE_UTF8, {'A', 0x3000}},
        {"Shift-JIS double bytes", "\x82\xA0\x8A\xBF" "A", TEXT_CODE_SHIFT_JIS, {0x82A0, 0x8ABF, 'A'}},
        {"Shift-JIS half-width kana are single bytes", "\xB1\xDF", TEXT_CODE_SHIFT_JIS, {0xB1, 0xDF}},
        {"Shift-JIS lead byte before the terminator", std::string("A\x82\0B", 4), TEXT_CODE_SHIFT_JIS, {'A', 0x8200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeAll(c.bytes, c.codeType), c.codes) << c.name;
}

// Glyphs of cell width 10 and the widths given.
std::vector<TextGlyph> glyphs(const std::vector<std::pair<u16, u8>>& list)
{
    // Cell width 10 makes each advance equal the glyph width whenever charWidth is 10.
    std::vector<TextGlyph> out;
    for (auto [code, width] : list)
        out.push_back({code, width, 0, 10, 0, 0});
    return out;
}

// Left, top and right of each visible glyph; an invisible one gives an empty entry.
std::vector<std::vector<s32>> lefts(const std::vector<TextGlyph>& g, const TextPlacement& p)
{
    std::vector<TextPlaced> placed(g.size());
    textPlace(g.data(), u32(g.size()), p, placed.data());
    std::vector<std::vector<s32>> out;
    for (const TextPlaced& t : placed)
        out.push_back(t.visible ? std::vector<s32>{t.rect[0], t.rect[1], t.rect[2]} : std::vector<s32>{});
    return out;
}

TEST(TextPlace, AlignmentAdvancesByTruncatedWidthsAroundTheUntruncatedLine)
{
    // Widths 7, 7, 7 at a character width of 15: each advance 10.5 truncated to 10; the line
    // measures 31.5.
    const auto g = glyphs({{'a', 7}, {'b', 7}, {'c', 7}});
    TextPlacement p;
    p.x = 100;
    p.y = 20;
    p.charWidth = 15;
    p.lineHeight = 16;
    // The clip matters only for the wrap room and for clip mode 2, and neither is in use here.
    p.clip[2] = p.clip[3] = 1000;
    u32 wrap;
    EXPECT_FLOAT_EQ(textMeasureLine(g.data(), 3, 0, p, &wrap), 31.5f);
    p.style = initTextStyle(false, 0, TEXT_ALIGN_LEFT, 0);
    EXPECT_EQ(lefts(g, p), (std::vector<std::vector<s32>>{{100, 20, 110}, {110, 20, 120}, {120, 20, 130}}));
    // 84.25 truncates to 84, and each later glyph steps 10.
    p.style = initTextStyle(false, 0, TEXT_ALIGN_CENTER, 0); // 100 - 15.75
    EXPECT_EQ(lefts(g, p), (std::vector<std::vector<s32>>{{84, 20, 94}, {94, 20, 104}, {104, 20, 114}}));
    // 68.5 truncates to 68; the line ends at 98, short of the anchor, since the offset used 31.5
    // but the pen moved 30.
    p.style = initTextStyle(false, 0, TEXT_ALIGN_RIGHT, 0); // 100 - 31.5
    EXPECT_EQ(lefts(g, p), (std::vector<std::vector<s32>>{{68, 20, 78}, {78, 20, 88}, {88, 20, 98}}));
}

TEST(TextPlace, WrappedLinesStayInsideTheClipRectangleWhereverTheyStart)
{
    // Five glyphs of 10 with a clip rectangle from 0 to 35: a line that starts at 10 has room
    // for two, one centred at 20 for three (20 - 15 .. 20 + 15).
    const auto g = glyphs({{'a', 10}, {'a', 10}, {'a', 10}, {'a', 10}, {'a', 10}});
    // Left at 0 has room 35: 30 fits and 40 does not, so three then two. Right at 35 has the 35 to
    // its left. At 30 the room is 5, yet each line still takes its first glyph.
    struct Case {
        u32 align;
        f32 x;
        std::vector<s32> lineOf; // top of each glyph / 12
    } cases[] = {
        {TEXT_ALIGN_LEFT, 0, {0, 0, 0, 1, 1}},
        {TEXT_ALIGN_LEFT, 10, {0, 0, 1, 1, 2}},
        {TEXT_ALIGN_CENTER, 20, {0, 0, 0, 1, 1}},
        {TEXT_ALIGN_RIGHT, 35, {0, 0, 0, 1, 1}},
        {TEXT_ALIGN_LEFT, 30, {0, 1, 2, 3, 4}}, // no room: a glyph a line, never an empty one
    };
    for (const Case& c : cases) {
        TextPlacement p;
        p.x = c.x;
        p.charWidth = 10;
        // With the top at 0 and a line height of 12, top / 12 is the line index.
        p.lineHeight = 12;
        p.style = initTextStyle(false, TEXT_LINE_WRAP, c.align, 0);
        p.clip[2] = 35;
        p.clip[3] = 100;
        std::vector<TextPlaced> placed(g.size());
        // Clip mode stays 0, so all five are visible however they wrap.
        EXPECT_EQ(textPlace(g.data(), u32(g.size()), p, placed.data()), 5u);
        for (size_t i = 0; i < g.size(); ++i) {
            EXPECT_EQ(placed[i].rect[1] / 12, c.lineOf[i]) << "align " << c.align << " at " << c.x << ", glyph " << i;
            // Only where one glyph fits from the anchor; at x = 30 the lone glyph reaches 40.
            if (c.x + 10 <= 35) {
                EXPECT_LE(placed[i].rect[2], 35) << "align " << c.align << " at " << c.x << ", glyph " << i;
            }
        }
    }
}

} // namespace
