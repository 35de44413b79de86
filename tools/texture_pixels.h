#pragma once
// 8-bit RGBA pictures for the texture builder: decoding image files and making mip levels.
#include <string>
#include <vector>

#include "foundation/types.h"

// Top row first; a volume's slices follow one another.
struct Rgba8Image {
    u32 width = 0, height = 0, depth = 1;
    std::vector<u8> rgba;

    const u8* texel(u32 x, u32 y, u32 z = 0) const { return &rgba[((size_t(z) * height + y) * width + x) * 4]; }
    u8* texel(u32 x, u32 y, u32 z = 0) { return &rgba[((size_t(z) * height + y) * width + x) * 4]; }
};

// A PNG file's picture, whatever its channels.
bool decodePicture(const std::string& file, Rgba8Image& out, std::string& error);

// The next smaller level: every side halved (never below 1), each texel the rounded mean of the
// 2 x 2 (x 2) texels it covers (an odd side's last texel is left out).
Rgba8Image halveImage(const Rgba8Image& image);

// The part of `image` starting at (x, y) of the given size, all slices.
Rgba8Image cropImage(const Rgba8Image& image, u32 x, u32 y, u32 width, u32 height);
