#pragma once
// The settings texts of content sources: one "key = value" a line, '#' starts a comment. Each
// kind of source names the keys it takes; any other key, or one given twice, is an error.
#include <map>
#include <string>
#include <vector>

#include "foundation/types.h"

class SourceSettings {
public:
    // False (with the line and the reason) when a line is not "key = value" or names a key
    // outside `known`.
    bool parse(const std::string& text, const std::vector<std::string>& known, std::string& error);

    bool has(const std::string& key) const { return mValues.count(key) != 0; }
    const std::string& text(const std::string& key) const;

    // Readers of one value; each leaves `out` alone when the key is absent and returns false
    // (with a reason naming the key) when the value is malformed.
    bool unsignedValue(const std::string& key, u32 low, u32 high, u32& out, std::string& error) const;
    bool reals(const std::string& key, size_t count, f32* out, std::string& error) const;
    // Words of the value split at spaces.
    std::vector<std::string> words(const std::string& key) const;

    static std::string lower(std::string text);
    // A decimal number that fills the whole text.
    static bool parseUnsigned(const std::string& text, u64& out);

private:
    std::map<std::string, std::string> mValues;
};
