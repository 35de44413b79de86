#include "tools/texture_pixels.h"

#include <algorithm>
#include <cstring>

#include <stb_image.h>

bool decodePicture(const std::string& file, Rgba8Image& out, std::string& error)
{
    static const u8 kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kPngSignature, 8) != 0) {
        error = "the picture is not a PNG file";
        return false;
    }
    if (file.size() > 0x7FFFFFFF) {
        error = "the picture file is too large";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    u8* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), int(file.size()), &width,
                                       &height, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = std::string("the picture cannot be decoded: ") + (why ? why : "unknown reason");
        return false;
    }
    out.width = u32(width);
    out.height = u32(height);
    out.depth = 1;
    out.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

Rgba8Image halveImage(const Rgba8Image& image)
{
    Rgba8Image out;
    out.width = std::max(image.width / 2, 1u);
    out.height = std::max(image.height / 2, 1u);
    out.depth = std::max(image.depth / 2, 1u);
    out.rgba.resize(size_t(out.width) * out.height * out.depth * 4);
    auto source = [](u32 i, u32 size) { return std::min(i, size - 1); };
    for (u32 z = 0; z < out.depth; ++z)
        for (u32 y = 0; y < out.height; ++y)
            for (u32 x = 0; x < out.width; ++x) {
                u32 sum[4] = {}, count = 0;
                for (u32 dz = 0; dz < (image.depth > 1 ? 2u : 1u); ++dz)
                    for (u32 dy = 0; dy < (image.height > 1 ? 2u : 1u); ++dy)
                        for (u32 dx = 0; dx < (image.width > 1 ? 2u : 1u); ++dx) {
                            const u8* t = image.texel(source(2 * x + dx, image.width), source(2 * y + dy, image.height),
                                                      source(2 * z + dz, image.depth));
                            for (int c = 0; c < 4; ++c)
                                sum[c] += t[c];
                            ++count;
                        }
                u8* t = out.texel(x, y, z);
                for (int c = 0; c < 4; ++c)
                    t[c] = u8((sum[c] + count / 2) / count);
            }
    return out;
}

Rgba8Image cropImage(const Rgba8Image& image, u32 x, u32 y, u32 width, u32 height)
{
    Rgba8Image out;
    out.width = width;
    out.height = height;
    out.depth = image.depth;
    out.rgba.resize(size_t(width) * height * image.depth * 4);
    for (u32 z = 0; z < image.depth; ++z)
        for (u32 row = 0; row < height; ++row)
            std::memcpy(out.texel(0, row, z), image.texel(x, y + row, z), size_t(width) * 4);
    return out;
}
