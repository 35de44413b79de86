/*
 * Turns a font source's text into a FontSource, then rasterises its characters into glyph textures
 * and the font file that indexes them. parseFontSource gathers code points in a std::set, so they
 * come out sorted and once each. buildFont keeps those the opened families can draw and fills
 * texture after texture with cells. It stops when every character is placed or fnt::kMaxEntries
 * textures are used, turning each pixel buffer into a texture file with writeTexture. The
 * per-texture entries are written last with fontWriteFile.
 */
#include "tools/font_writer.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/shift_jis.h"
#include "tools/texture_writer.h"
#include "ui/font_cells.h"
#include "ui/font_faces.h"
#include "ui/font_format.h"
#include "ui/glyph_rasterizer.h"

namespace {

struct Range {
    u32 first, last;
};

// Adds the code points of one named set to `out`, or returns false for an unknown name and leaves
// `out` unchanged. Ranges are inclusive, so {0x203B, 0x203B} adds one character.
bool addNamedSet(const std::string& name, std::set<u32>& out)
{
    static const struct {
        const char* name;
        std::vector<Range> ranges;
    } kSets[] = {
        {"digits", {{0x30, 0x39}}},
        {"ascii", {{0x20, 0x7E}}},
        {"latin1", {{0xA0, 0xFF}}},
        {"kana", {{0x3041, 0x3096}, {0x309B, 0x309E}, {0x30A1, 0x30FE}, {0xFF61, 0xFF9F}}},
        {"symbols",
         {{0x2010, 0x2027}, {0x2030, 0x2033}, {0x203B, 0x203B}, {0x2190, 0x2193}, {0x25A0, 0x25CF},
          {0x2605, 0x2606}, {0x3000, 0x301F}}},
        {"fullwidth", {{0xFF01, 0xFF5E}}},
    };
    // jis1 is not a range of code points. Each Shift-JIS code in the span is converted, and only
    // results in the ideograph block 0x4E00 to 0x9FFF are kept, so codes that do not convert are
    // dropped.
    if (name == "jis1") {
        // Level 1 of JIS X 0208: Shift-JIS 0x889F to 0x9872.
        for (u32 code = 0x889F; code <= 0x9872; ++code) {
            u32 unicode = 0;
            if (platform::shiftJisToUnicode(u16(code), &unicode) && unicode >= 0x4E00 && unicode <= 0x9FFF)
                out.insert(unicode);
        }
        return true;
    }
    for (const auto& set : kSets)
        if (name == set.name) {
            for (const Range& r : set.ranges)
                for (u32 c = r.first; c <= r.last; ++c)
                    out.insert(c);
            return true;
        }
    return false;
}

// The code points of UTF-8 text; false at a broken sequence.
bool decodeUtf8(const std::string& text, std::set<u32>& out)
{
    for (size_t i = 0; i < text.size();) {
        const u8 b = u8(text[i]);
        // The lead byte gives the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three and
        // 11110xxx four. Any other lead byte is 0 and refused, as is a sequence running past the
        // end of the text.
        u32 length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        // A lead byte keeps 7 - length payload bits. For the three-byte lead 0xE3 the mask 0xFF >>
        // 4 = 0x0F leaves 3, and each of the two continuation bytes adds six bits.
        u32 c = length == 1 ? b : b & (0xFF >> (length + 1));
        for (u32 k = 1; k < length; ++k) {
            const u8 next = u8(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3F);
        }
        out.insert(c);
        i += length;
    }
    return true;
}

// Accepts only a whole decimal word in [low, high], otherwise returns false and leaves *out
// untouched. With 4 to 255, "26" gives 26, while "26px", an empty word or "3" give false.
bool number(const std::string& word, u32 low, u32 high, u32* out)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str(), &end, 10);
    if (word.empty() || *end || value < low || value > high)
        return false;
    *out = u32(value);
    return true;
}

} // namespace

bool parseFontSource(const std::string& text, FontSource& out, std::string& error)
{
    // Starting from the defaults means textureMax 1024, storage 1 and proportional hold unless a
    // statement changes them.
    out = FontSource{};
    std::set<u32> characters;
    std::istringstream lines(text);
    std::string line;
    for (u32 lineNo = 1; std::getline(lines, line); ++lineNo) {
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        std::istringstream words(line);
        std::string keyword;
        // Blank lines and lines whose first word starts with '#' are skipped. A '#' later in the
        // line is handled per statement below.
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        std::string rest;
        std::getline(words, rest);
        // For `text`, the rest of the line is taken whole after its leading blanks. Any '#' and
        // any spaces in it become characters too.
        rest.erase(0, rest.find_first_not_of(" \t"));
        if (keyword == "text") {
            if (!decodeUtf8(rest, characters)) {
                error = where + "the text is not UTF-8";
                return false;
            }
            continue;
        }
        // Everything else stops at a comment.
        rest = rest.substr(0, rest.find('#'));
        // On an all-blank rest, find_last_not_of gives npos and npos + 1 wraps to 0, which erases
        // everything and leaves an empty rest.
        rest.erase(rest.find_last_not_of(" \t\r") + 1);
        std::istringstream values(rest);
        std::string value;
        u32 n = 0;
        // A keyword matches only together with a valid value. A known keyword with a bad value,
        // such as "size 3", a bare "face" or "fixed 1", falls to the last branch and is reported
        // as not a font statement.
        if (keyword == "face" && !rest.empty()) {
            out.families.push_back(rest);
        } else if (keyword == "language" && !rest.empty()) {
            out.language = rest;
        } else if (keyword == "size" && number(rest, 4, 255, &n)) {
            out.size = n;
        } else if (keyword == "texture" && number(rest, 64, 4096, &n)) {
            out.textureMax = n;
        } else if (keyword == "storage" && number(rest, 0, 1, &n)) {
            out.storageType = u8(n);
        } else if (keyword == "fixed" && rest.empty()) {
            out.proportional = false;
        } else if (keyword == "groups") {
            while (values >> value) {
                if (!number(value, 0, 7, &n)) {
                    error = where + "a group is a number from 0 to 7, not \"" + value + "\"";
                    return false;
                }
                // Groups are bits of a mask: "groups 1 2" gives 0b110 = 6. Repeated statements add
                // to the same mask, and "groups" with no numbers leaves it at 0.
                out.groups |= u16(1u << n);
            }
        } else if (keyword == "characters") {
            while (values >> value)
                if (!addNamedSet(value, characters)) {
                    error = where + "there is no character set \"" + value + "\"";
                    return false;
                }
        } else {
            error = where + "\"" + line + "\" is not a font statement";
            return false;
        }
    }
    // Statements may come in any order, so the required fields and the size limit are checked only
    // after the last line.
    if (out.families.empty() || out.size == 0 || out.groups == 0) {
        error = "a font needs at least one face, a size and the groups it serves";
        return false;
    }
    if (out.size > out.textureMax) {
        error = "cells of " + std::to_string(out.size) + " pixels do not fit a texture of " +
                std::to_string(out.textureMax);
        return false;
    }
    // The set keeps these two once and in order with the rest, even if the text named them too.
    characters.insert(10);
    characters.insert(13);
    // Code points above 0xFFFF, as from four-byte UTF-8, are dropped without an error.
    for (u32 c : characters)
        if (c <= 0xFFFF) // glyph codes are 16 bits
            out.characters.push_back(c);
    return true;
}

bool buildFont(const FontSource& source, const std::string& resourcePath, BuiltFont& out, std::string& error)
{
    // A failure returns at once. Textures of the earlier, finished entries may then remain in
    // `out`.
    out = BuiltFont{};
    GlyphRasterizer rasterizer;
    // These pointers refer into source.families, which lives through the call that uses them.
    std::vector<const char*> families;
    for (const std::string& f : source.families)
        families.push_back(f.c_str());
    // The line height is two pixels under the cell, never below 1, so size 26 gives 24. When
    // opening fails with its own message that message is kept, and only a refused line height gets
    // the generic one.
    if (!fontOpenFamilies(families.data(), u32(families.size()), source.language.c_str(), rasterizer, &error) ||
        !rasterizer.setLineHeight(source.size > 2 ? source.size - 2 : 1)) {
        if (error.empty())
            error = "FreeType refuses the size " + std::to_string(source.size);
        return false;
    }
    // Line feed and carriage return stay even without a glyph, so text can break lines. Other
    // characters no opened family has are dropped here.
    std::vector<u32> characters;
    for (u32 c : source.characters)
        if (c == 10 || c == 13 || rasterizer.hasGlyph(c))
            characters.push_back(c);

    const u32 size = source.size;
    std::vector<FontEntry> entries;
    // One size-by-size coverage buffer is reused for every glyph and cleared before each render.
    std::vector<u8> cell(size_t(size) * size);
    for (size_t next = 0; next < characters.size();) {
        // Each pass of this loop fills one texture. Reaching fnt::kMaxEntries with characters left
        // fails and reports how many did not fit.
        if (entries.size() == fnt::kMaxEntries) {
            error = std::to_string(characters.size() - next) + " characters do not fit " +
                    std::to_string(fnt::kMaxEntries) + " textures";
            return false;
        }
        u32 width, height, cells;
        // The texture's dimensions and cell count come from what remains, within textureMax. The
        // inner loop stops at that many cells or at the last character.
        fontFitTexture(source.textureMax, size, source.storageType, u32(characters.size() - next), &width, &height,
                       &cells);
        FontEntry entry;
        entry.texturePath = resourcePath + "_" + std::to_string(entries.size());
        entry.groupFlag = source.groups;
        entry.storageType = source.storageType;
        entry.codeType = fnt::CODE_UNICODE;
        entry.textureWidth = s32(width);
        entry.textureHeight = s32(height);
        entry.cellWidth = entry.cellHeight = s32(size);
        entry.proportional = source.proportional;
        // perPage is the number of cells on one page. In four-page storage a cell index beyond it
        // moves to the next page at the same position.
        const u32 perPage = fontCellsPerPage(entry.textureWidth, entry.textureHeight, entry.cellWidth, entry.cellHeight);
        const u32 columns = width / size;
        std::vector<u32> texels(size_t(width) * height, 0);
        for (u32 index = 0; index < cells && next < characters.size(); ++index, ++next) {
            std::fill(cell.begin(), cell.end(), 0);
            u32 advance = 0;
            if (!rasterizer.render(characters[next], size, 2, cell.data(), &advance)) {
                error = "FreeType cannot render character " + std::to_string(characters[next]);
                return false;
            }
            // Pages count from 1 in four-page storage and are 0 otherwise. With 100 cells a page,
            // index 250 goes to page 3, cell 50, column 50 % columns.
            const u8 page = source.storageType == fnt::STORAGE_FOUR_PAGES ? u8(index / perPage + 1) : 0;
            const u32 c = index % perPage;
            fontStoreCell(texels.data(), width, (c % columns) * size, (c / columns) * size, cell.data(), size,
                          source.storageType, page);
            // The glyph stores its cell index within this texture, not its position on the page,
            // together with its page.
            entry.glyphs.push_back({u16(characters[next]), u16(index), fontGlyphWidth(cell.data(), size, advance), page,
                                    {0, 0}});
        }
        TextureImage image;
        image.width = width;
        image.height = height;
        image.levels = 1;
        // Each packed texel is split least significant byte first.
        std::vector<u8> bytes(texels.size() * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            for (u32 b = 0; b < 4; ++b)
                bytes[i * 4 + b] = u8(texels[i] >> (8 * b)); // B, G, R, A
        image.data.push_back(std::move(bytes));
        std::vector<u8> file;
        if (!writeTexture(image, file, error))
            return false;
        out.textures.push_back(std::move(file));
        entries.push_back(std::move(entry));
    }
    // The font file comes after every texture because it lists all entries with their glyphs.
    return fontWriteFile(entries, out.file, error);
}
