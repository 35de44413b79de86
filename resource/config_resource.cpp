#include "resource/config_resource.h"

#include <cstdio>
#include <cstring>

#include "foundation/ascii_text.h"
#include "foundation/stream.h"
#include "resource/config_format.h"

RK_REGISTER_CLASS(rConfig, cResource)

namespace {

constexpr u64 kMaxFileSize = 16u << 20;

u32 u32At(const std::vector<u8>& b, u64 at) { return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24; }
u16 u16At(const std::vector<u8>& b, u64 at) { return u16(b[at] | b[at + 1] << 8); }

} // namespace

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
    unload();
    u64 size = stream.getSize();
    if (size > kMaxFileSize)
        return fail("the file is too large");
    std::vector<u8> bytes(static_cast<size_t>(size));
    if (size && stream.read(bytes.data(), bytes.size()) != bytes.size())
        return fail("the file could not be read");
    if (!parse(bytes))
        return false;
    mBytes.swap(bytes);
    return true;
}

bool rConfig::parse(const std::vector<u8>& b)
{
    const u64 size = b.size();
    if (size < cfg::kHeaderSize || u32At(b, 0) != cfg::kMagic)
        return fail("not a CFG file");
    if (u16At(b, 4) != cfg::kVersion)
        return fail("unsupported version " + std::to_string(u16At(b, 4)));
    const u32 count = u16At(b, 6);
    const u64 strings = u32At(b, 8);
    if (cfg::kHeaderSize + u64(count) * cfg::kSectionSize > size || strings > size)
        return fail("the section table or the string area lies outside the file");
    // A string must start inside the string area and end with a zero before the end of the file.
    auto text = [&](u32 offset, const char*& out) {
        u64 at = strings + offset;
        if (at >= size || !std::memchr(b.data() + at, 0, size_t(size - at)))
            return false;
        out = reinterpret_cast<const char*>(b.data() + at);
        return true;
    };
    auto table = [&](u64 at, u64 entries) { return at <= size && entries <= (size - at) / 4; };

    std::vector<Section> sections(count);
    for (u32 s = 0; s < count; ++s) {
        const u64 at = cfg::kHeaderSize + u64(s) * cfg::kSectionSize;
        const u16 columns = u16At(b, at + 4), rows = u16At(b, at + 6);
        const u64 labels = u32At(b, at + 8), rowTable = u32At(b, at + 12);
        Section& section = sections[s];
        if (!text(u32At(b, at), section.name))
            return fail("section " + std::to_string(s) + " has a bad name offset");
        if (!table(labels, columns) || !table(rowTable, rows))
            return fail(std::string("section ") + section.name + " has a table outside the file");
        for (u32 c = 0; c < columns; ++c) {
            const char* label;
            if (!text(u32At(b, labels + 4 * c), label))
                return fail(std::string("section ") + section.name + " has a bad column label");
            section.labels.push_back(label);
        }
        for (u32 r = 0; r < rows; ++r) {
            u64 row = u32At(b, rowTable + 4 * r);
            if (!table(row, u64(columns) + 1))
                return fail(std::string("section ") + section.name + " has a row outside the file");
            std::vector<const char*> cells(columns + 1u);
            for (u32 c = 0; c <= columns; ++c)
                if (!text(u32At(b, row + 4 * c), cells[c]))
                    return fail(std::string("section ") + section.name + " has a bad text offset");
            section.rows.push_back(std::move(cells));
        }
    }
    mSections.swap(sections);
    mError.clear();
    return true;
}

void rConfig::unload()
{
    mSections.clear();
    mBytes.clear();
}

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
            const char* answer = columns >= 1 && row[1][0] ? row[1] : nullptr;
            if (variant && *variant && columns > 1)
                for (size_t k = 1; k < columns; ++k)
                    if (std::strstr(variant, s.labels[k]) && row[k + 1][0])
                        answer = row[k + 1];
            return answer;
        }
        return nullptr;
    }
    return nullptr;
}
