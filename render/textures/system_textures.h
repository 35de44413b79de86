#pragma once
// The textures the shader system loads at start (rTexture resources in the native folder), which
// stand in for the maps a material lacks. The content builder makes them from
// content/nativePC/system/texture/.
#include "foundation/types.h"

enum class SystemTexture : u8 {
    NullWhite,   // opaque white: multiplies nothing away
    NullBlack,   // opaque black
    NullNormal,  // the flat normal (0, 0, 1) of a normal map
    DefaultCube, // the environment cube of materials without one
    Font,        // the glyphs of the system font (made by the font system's tools)
    PcfNoise,    // rotations for filtering shadow-map samples
    Count
};

// The resource path ("system\texture\NullWhite"), without extension.
const char* systemTexturePath(SystemTexture texture);
