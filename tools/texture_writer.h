#pragma once
// Writes "TEX" files (render/tex_format.h) from images whose levels are already in their format.
#include <string>
#include <vector>

#include "render/textures/tex_format.h"

struct TextureImage {
    u8 kind = tex::KIND_2D;
    RdFormat format = RdFormat::A8R8G8B8;
    u32 width = 1, height = 1, depth = 1;
    u32 levels = 1;
    u8 encode = 0;
    f32 range[4] = {1, 1, 1, 1};
    f32 lighting[tex::kLightingFloats] = {}; // cube maps only
    // Face-major, data[face * levels + level]; each exactly the size rdLevelLayout gives that
    // level (rows start on 4-byte boundaries, DXT levels in whole 4 x 4 blocks).
    std::vector<std::vector<u8>> data;
};

// False (with the reason) when the image does not describe a texture the loader reads or a
// level's data has the wrong size.
bool writeTexture(const TextureImage& image, std::vector<u8>& out, std::string& error);
