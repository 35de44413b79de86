#pragma once
// Packs pictures into one texture (a sprite animation's pieces): tallest first, in rows, into the
// smallest power-of-two texture that holds them, each surrounded by `padding` texels that repeat
// its edge so that filtering and smaller mip levels never take in a neighbour.
#include <string>
#include <vector>

#include "tools/texture_pixels.h"

struct AtlasPlacement {
    u32 x = 0, y = 0; // where the picture's top left lies in the atlas
};

struct Atlas {
    Rgba8Image image;
    std::vector<AtlasPlacement> placements; // one per picture, in the order given
};

// False (with the reason) when the pictures do not fit a texture of `maxSide` texels a side.
bool packAtlas(const std::vector<Rgba8Image>& pictures, u32 padding, u32 maxSide, Atlas& out, std::string& error);
