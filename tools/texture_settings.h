#pragma once
// The settings texts of texture sources: one "key = value" a line, '#' starts a comment. Each
// kind of source names the keys it takes; any other key, or one given twice, is an error.
#include <map>
#include <string>
#include <vector>

#include "render/device/pixel_format.h"

class TextureSettings {
public:
    // False (with the line and the reason) when a line is not "key = value" or names a key
    // outside `known`.
    bool parse(const std::string& text, const std::vector<std::string>& known, std::string& error);

    bool has(const std::string& key) const { return mValues.count(key) != 0; }
    const std::string& text(const std::string& key) const;

    // Readers of one value; each leaves `out` alone when the key is absent and returns false
    // (with a reason naming the key) when the value is malformed.
    bool kind(u8& out, bool allowVolume, std::string& error) const;      // "1d", "2d", "cube", "volume"
    bool format(RdFormat& out, std::string& error) const;                 // a format name ("DXT5")
    bool unsignedValue(const std::string& key, u32 low, u32 high, u32& out, std::string& error) const;
    bool size(u32& width, u32& height, std::string& error) const;        // "size = 64x32"
    bool reals(const std::string& key, size_t count, f32* out, std::string& error) const;
    // "mips = full" gives 0.
    bool mips(u32& out, std::string& error) const;
    // Words of the value split at spaces.
    std::vector<std::string> words(const std::string& key) const;

private:
    std::map<std::string, std::string> mValues;
};
