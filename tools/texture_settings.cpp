#include "tools/texture_settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "render/textures/tex_format.h"

namespace {

std::string trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r");
    size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(u8(c)));
    return text;
}

bool parseUnsigned(const std::string& text, u64& out)
{
    if (text.empty() || !std::isdigit(u8(text[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == 0;
}

} // namespace

bool TextureSettings::parse(const std::string& source, const std::vector<std::string>& known, std::string& error)
{
    mValues.clear();
    std::stringstream in(source);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        auto where = [&] { return "line " + std::to_string(number) + ": "; };
        std::string text = trim(line.substr(0, line.find('#')));
        if (text.empty())
            continue;
        size_t equals = text.find('=');
        if (equals == std::string::npos) {
            error = where() + "expected key = value";
            return false;
        }
        std::string key = lower(trim(text.substr(0, equals)));
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            error = where() + "unknown key \"" + key + "\"";
            return false;
        }
        if (!mValues.emplace(key, trim(text.substr(equals + 1))).second) {
            error = where() + "\"" + key + "\" is given twice";
            return false;
        }
    }
    return true;
}

const std::string& TextureSettings::text(const std::string& key) const
{
    static const std::string kEmpty;
    auto it = mValues.find(key);
    return it == mValues.end() ? kEmpty : it->second;
}

std::vector<std::string> TextureSettings::words(const std::string& key) const
{
    std::vector<std::string> out;
    std::stringstream in(text(key));
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

bool TextureSettings::kind(u8& out, bool allowVolume, std::string& error) const
{
    if (!has("kind"))
        return true;
    const std::string value = lower(text("kind"));
    const char* const names[] = {"1d", "2d", "cube", "volume"};
    for (u8 k = 0; k < 4; ++k)
        if (value == names[k] && (allowVolume || k + 1 != tex::KIND_VOLUME)) {
            out = u8(k + 1);
            return true;
        }
    error = "kind \"" + text("kind") + "\" is none of 1d, 2d, cube" + (allowVolume ? ", volume" : "");
    return false;
}

bool TextureSettings::format(RdFormat& out, std::string& error) const
{
    if (!has("format"))
        return true;
    u32 count;
    const RdFormatInfo* table = rdFormatTable(&count);
    for (u32 i = 0; i < count; ++i)
        if (lower(table[i].name) == lower(text("format"))) {
            out = table[i].format;
            return true;
        }
    error = "format \"" + text("format") + "\" is not a format name such as A8R8G8B8 or DXT5";
    return false;
}

bool TextureSettings::unsignedValue(const std::string& key, u32 low, u32 high, u32& out, std::string& error) const
{
    if (!has(key))
        return true;
    u64 value;
    if (!parseUnsigned(text(key), value) || value < low || value > high) {
        error = key + " \"" + text(key) + "\" is not a whole number from " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
    }
    out = u32(value);
    return true;
}

bool TextureSettings::mips(u32& out, std::string& error) const
{
    if (lower(text("mips")) == "full") {
        out = 0;
        return true;
    }
    return unsignedValue("mips", 1, tex::kMaxLevels, out, error);
}

bool TextureSettings::size(u32& width, u32& height, std::string& error) const
{
    if (!has("size"))
        return true;
    const std::string value = lower(text("size"));
    const size_t x = value.find('x');
    u64 w, h;
    if (x == std::string::npos || !parseUnsigned(value.substr(0, x), w) || !parseUnsigned(value.substr(x + 1), h) ||
        w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF) {
        error = "size \"" + text("size") + "\" is not <width>x<height> with each from 1 to 65535";
        return false;
    }
    width = u32(w);
    height = u32(h);
    return true;
}

bool TextureSettings::reals(const std::string& key, size_t count, f32* out, std::string& error) const
{
    if (!has(key))
        return true;
    std::vector<std::string> items = words(key);
    if (items.size() != count) {
        error = key + " takes " + std::to_string(count) + " numbers, not " + std::to_string(items.size());
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        char* end = nullptr;
        errno = 0;
        const f32 value = std::strtof(items[i].c_str(), &end);
        if (errno != 0 || *end != 0 || !std::isfinite(value)) {
            error = key + ": \"" + items[i] + "\" is not a number";
            return false;
        }
        out[i] = value;
    }
    return true;
}
