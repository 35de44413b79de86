#pragma once
// The settings texts of texture sources (source_settings.h), with the readers of the values only
// textures take.
#include "render/device/pixel_format.h"
#include "tools/source_settings.h"

class TextureSettings : public SourceSettings {
public:
    bool kind(u8& out, bool allowVolume, std::string& error) const;      // "1d", "2d", "cube", "volume"
    bool format(RdFormat& out, std::string& error) const;                 // a format name ("DXT5")
    bool size(u32& width, u32& height, std::string& error) const;        // "size = 64x32"
    // "mips = full" gives 0.
    bool mips(u32& out, std::string& error) const;
};
