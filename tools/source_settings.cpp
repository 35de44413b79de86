/*
 * Parses a settings text, one "key = value" per line, into a map from lowercased key to trimmed
 * value, refusing unknown or repeated keys with the line number. The typed readers then fetch
 * single values. An absent key counts as success and leaves the output untouched, so the caller's
 * default stands. parse must run before any reader, because every reader works on the map it
 * fills.
 */
#include "tools/source_settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

std::string trim(const std::string& text)
{
    // Spaces, tabs and carriage returns count as blanks, so lines ending in CRLF trim cleanly.
    size_t begin = text.find_first_not_of(" \t\r");
    size_t end = text.find_last_not_of(" \t\r");
    // On an all-blank text begin is npos, and the result is empty.
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

} // namespace

std::string SourceSettings::lower(std::string text)
{
    // Each char goes through u8 first, so bytes above 127 never reach tolower as negative values.
    for (char& c : text)
        c = char(std::tolower(u8(c)));
    return text;
}

bool SourceSettings::parseUnsigned(const std::string& text, u64& out)
{
    // A leading digit is required because strtoull would accept leading blanks and a sign. For
    // example, "-1" would wrap to a huge value.
    if (text.empty() || !std::isdigit(u8(text[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    // errno catches overflow past u64, and *end == 0 refuses trailing text such as "12x".
    return errno == 0 && *end == 0;
}

bool SourceSettings::parse(const std::string& source, const std::vector<std::string>& known, std::string& error)
{
    // Earlier values are dropped. A failed parse keeps the pairs read before the bad line.
    mValues.clear();
    std::stringstream in(source);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        auto where = [&] { return "line " + std::to_string(number) + ": "; };
        // Everything from the first '#' is dropped, so a value can never hold '#'.
        std::string text = trim(line.substr(0, line.find('#')));
        if (text.empty())
            continue;
        size_t equals = text.find('=');
        if (equals == std::string::npos) {
            error = where() + "expected key = value";
            return false;
        }
        // Keys are lowercased but values are not. An entry of `known` with capitals can never
        // match.
        std::string key = lower(trim(text.substr(0, equals)));
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            error = where() + "unknown key \"" + key + "\"";
            return false;
        }
        // emplace refuses a key that is already present, so the first value is kept and the parse
        // fails.
        if (!mValues.emplace(key, trim(text.substr(equals + 1))).second) {
            error = where() + "\"" + key + "\" is given twice";
            return false;
        }
    }
    return true;
}

const std::string& SourceSettings::text(const std::string& key) const
{
    // A static empty string gives absent keys a reference that stays valid.
    static const std::string kEmpty;
    auto it = mValues.find(key);
    return it == mValues.end() ? kEmpty : it->second;
}

std::vector<std::string> SourceSettings::words(const std::string& key) const
{
    std::vector<std::string> out;
    std::stringstream in(text(key));
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

bool SourceSettings::unsignedValue(const std::string& key, u32 low, u32 high, u32& out, std::string& error) const
{
    if (!has(key))
        return true;
    u64 value;
    // The range is checked on the u64 before narrowing. For example, 5000000000 fails rather than
    // wrapping.
    if (!parseUnsigned(text(key), value) || value < low || value > high) {
        error = key + " \"" + text(key) + "\" is not a whole number from " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
    }
    out = u32(value);
    return true;
}

bool SourceSettings::reals(const std::string& key, size_t count, f32* out, std::string& error) const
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
        // errno catches out-of-range values, *end refuses trailing text, and isfinite refuses
        // "inf" and "nan".
        if (errno != 0 || *end != 0 || !std::isfinite(value)) {
            error = key + ": \"" + items[i] + "\" is not a number";
            return false;
        }
        // Values are written one at a time, so a later bad word leaves the earlier entries of
        // `out` already set.
        out[i] = value;
    }
    return true;
}
