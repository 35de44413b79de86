/*
 * Parses the text into sections, each with column labels and rows of a key and one text per
 * column, then lays them out as a binary table. The table starts with a header and one fixed-size
 * record per section. After them, each section has a label table, a row table of row offsets, and
 * the rows' own words. Every word is an offset into one string area appended at the end, where
 * each distinct text is stored once with a terminating NUL. Nothing is written unless parsing
 * succeeds, and parsing checks the 16-bit limits the header's count fields need.
 */
#include "tools/config_table_writer.h"

#include <map>
#include <sstream>

#include "resource/config_format.h"

namespace {

struct Section {
    std::string name;
    // Each row holds the key first, then exactly labels.size() texts, padded with empty ones.
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> rows; // key, then one text per column
};

std::string trim(const std::string& text)
{
    // A line of only blanks gives npos and so an empty result; "  ab " gives begin 2 and end 3,
    // which is "ab".
    size_t begin = text.find_first_not_of(" \t\r");
    size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::vector<std::string> splitCells(const std::string& text)
{
    std::vector<std::string> cells;
    std::stringstream in(text);
    std::string cell;
    while (std::getline(in, cell, '|'))
        cells.push_back(trim(cell));
    // getline yields no field after a trailing '|', so one is added: "0 | |" becomes "0", "", "".
    // An empty text gives no cells at all.
    if (!text.empty() && text.back() == '|')
        cells.push_back("");
    return cells;
}

bool parse(const std::string& source, std::vector<Section>& sections, std::string& error)
{
    std::stringstream in(source);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string text = trim(line);
        auto where = [&] { return "line " + std::to_string(number) + ": "; };
        if (text.empty() || text[0] == '#')
            continue;
        if (text.front() == '[') {
            // "[]" is rejected by the size check, so a section name has at least one character.
            if (text.back() != ']' || text.size() < 3) {
                error = where() + "a section name must stand in [brackets]";
                return false;
            }
            sections.push_back({text.substr(1, text.size() - 2), {}, {}});
            continue;
        }
        size_t equals = text.find('=');
        if (equals == std::string::npos || sections.empty()) {
            error = where() + (sections.empty() ? "a key before any [section]" : "expected key = texts");
            return false;
        }
        Section& section = sections.back();
        std::string key = trim(text.substr(0, equals));
        std::vector<std::string> cells = splitCells(trim(text.substr(equals + 1)));
        if (key.empty()) {
            error = where() + "an empty key";
            return false;
        }
        // A "columns" line replaces the current section's labels rather than adding a row.
        if (key == "columns") {
            section.labels = cells;
            continue;
        }
        // A section with no columns line gets one column, so "Volume = 80" is a single-text row.
        if (section.labels.empty())
            section.labels = {"default"};
        if (cells.size() > section.labels.size()) {
            error = where() + "more texts than the section has columns";
            return false;
        }
        // Short rows are padded with empty texts, which readers treat as not replacing the first
        // column.
        cells.resize(section.labels.size());
        cells.insert(cells.begin(), key);
        section.rows.push_back(std::move(cells));
    }
    // These limits let the counts be stored as u16 in the header and section records.
    if (sections.size() > 0xFFFF) {
        error = "too many sections";
        return false;
    }
    for (const Section& s : sections)
        if (s.labels.size() > 0xFFFF || s.rows.size() > 0xFFFF) {
            error = "section " + s.name + " is too large";
            return false;
        }
    return true;
}

void put16(std::vector<u8>& out, size_t at, u16 v)
{
    // Both writers store little-endian into bytes that must already exist; they never grow the
    // vector.
    out[at] = u8(v);
    out[at + 1] = u8(v >> 8);
}

void put32(std::vector<u8>& out, size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = u8(v >> (8 * i));
}

} // namespace

bool buildConfigTable(const std::string& source, std::vector<u8>& out, std::string& error)
{
    std::vector<Section> sections;
    if (!parse(source, sections, error))
        return false;

    // Strings are stored once each, at the end of the file.
    std::string strings;
    std::map<std::string, u32> stringOffsets;
    auto intern = [&](const std::string& text) {
        // Offsets count from the start of the string area, not the file. A text seen again gets
        // its first offset.
        auto [it, added] = stringOffsets.try_emplace(text, u32(strings.size()));
        if (added) {
            strings += text;
            strings += '\0';
        }
        return it->second;
    };

    // The header and every section record are zeroed up front; the loop fills them in once their
    // tables' offsets are known.
    out.assign(cfg::kHeaderSize + cfg::kSectionSize * sections.size(), 0);
    put32(out, 0, cfg::kMagic);
    put16(out, 4, cfg::kVersion);
    put16(out, 6, u16(sections.size()));
    // Appends zeroed 4-byte words and returns the file offset of the first one.
    auto reserve = [&](size_t words) {
        size_t at = out.size();
        out.resize(at + 4 * words, 0);
        return at;
    };
    for (size_t s = 0; s < sections.size(); ++s) {
        const Section& section = sections[s];
        size_t header = cfg::kHeaderSize + cfg::kSectionSize * s;
        size_t labels = reserve(section.labels.size());
        for (size_t c = 0; c < section.labels.size(); ++c)
            put32(out, labels + 4 * c, intern(section.labels[c]));
        size_t rowTable = reserve(section.rows.size());
        for (size_t r = 0; r < section.rows.size(); ++r) {
            size_t row = reserve(section.rows[r].size());
            for (size_t c = 0; c < section.rows[r].size(); ++c)
                put32(out, row + 4 * c, intern(section.rows[r][c]));
            // Each row-table entry is the absolute file offset of that row's words.
            put32(out, rowTable + 4 * r, u32(row));
        }
        put32(out, header, intern(section.name));
        put16(out, header + 4, u16(section.labels.size()));
        put16(out, header + 6, u16(section.rows.size()));
        put32(out, header + 8, u32(labels));
        put32(out, header + 12, u32(rowTable));
    }
    // Offset 8 holds where the string area begins: the file size just before the strings are
    // appended.
    put32(out, 8, u32(out.size()));
    out.insert(out.end(), strings.begin(), strings.end());
    return true;
}
