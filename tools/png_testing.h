#pragma once
// For the builder's tests: PNG pictures made in code.
#include <functional>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "foundation/types.h"

// A PNG of the given size whose texel (x, y) is `argb(x, y)` (0xAARRGGBB).
inline std::string pngPicture(u32 width, u32 height, const std::function<u32(u32, u32)>& argb)
{
    std::vector<u8> pixels;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            const u32 c = argb(x, y);
            pixels.insert(pixels.end(), {u8(c >> 16), u8(c >> 8), u8(c), u8(c >> 24)});
        }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size_t(size)); },
        &out, int(width), int(height), 4, pixels.data(), int(width * 4));
    return out;
}
