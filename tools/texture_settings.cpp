#include "tools/texture_settings.h"

#include "render/textures/tex_format.h"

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

