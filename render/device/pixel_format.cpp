/*
 * Keeps one table of the known formats with their bit depths and kind flags, and looks formats up
 * in it. It also computes the byte layout of one mip level and the length of a full mip chain.
 * rdLevelLayout takes a table entry, so a format code must be looked up first and a null result
 * dealt with before a layout can be had.
 */
#include "render/device/pixel_format.h"

#include <algorithm>

namespace {

constexpr u32 C = RD_FORMAT_COLOR;
constexpr u32 F = RD_FORMAT_FLOAT;
constexpr u32 S = RD_FORMAT_SIGNED;

// Unknown and R8G8B8 have no entry here, so rdFormatInfo returns null for them, just as for any
// unlisted code.
constexpr RdFormatInfo kFormats[] = {
    {RdFormat::A8R8G8B8, "A8R8G8B8", 32, C},
    {RdFormat::X8R8G8B8, "X8R8G8B8", 32, C},
    {RdFormat::R5G6B5, "R5G6B5", 16, C},
    {RdFormat::X1R5G5B5, "X1R5G5B5", 16, C},
    {RdFormat::A1R5G5B5, "A1R5G5B5", 16, C},
    {RdFormat::A4R4G4B4, "A4R4G4B4", 16, C},
    {RdFormat::A8, "A8", 8, C},
    {RdFormat::A2B10G10R10, "A2B10G10R10", 32, C},
    {RdFormat::A8B8G8R8, "A8B8G8R8", 32, C},
    {RdFormat::X8B8G8R8, "X8B8G8R8", 32, C},
    {RdFormat::G16R16, "G16R16", 32, C},
    {RdFormat::A2R10G10B10, "A2R10G10B10", 32, C},
    {RdFormat::A16B16G16R16, "A16B16G16R16", 64, C},
    {RdFormat::L8, "L8", 8, C},
    {RdFormat::A8L8, "A8L8", 16, C},
    {RdFormat::V8U8, "V8U8", 16, C | S},
    {RdFormat::Q8W8V8U8, "Q8W8V8U8", 32, C | S},
    {RdFormat::V16U16, "V16U16", 32, C | S},
    {RdFormat::D32, "D32", 32, RD_FORMAT_DEPTH},
    {RdFormat::D24S8, "D24S8", 32, RD_FORMAT_DEPTH | RD_FORMAT_STENCIL},
    {RdFormat::D24X8, "D24X8", 32, RD_FORMAT_DEPTH},
    {RdFormat::D16, "D16", 16, RD_FORMAT_DEPTH},
    {RdFormat::L16, "L16", 16, C},
    {RdFormat::Index16, "INDEX16", 16, RD_FORMAT_INDEX},
    {RdFormat::Index32, "INDEX32", 32, RD_FORMAT_INDEX},
    {RdFormat::Q16W16V16U16, "Q16W16V16U16", 64, C | S},
    {RdFormat::R16F, "R16F", 16, C | F},
    {RdFormat::G16R16F, "G16R16F", 32, C | F},
    {RdFormat::A16B16G16R16F, "A16B16G16R16F", 64, C | F},
    {RdFormat::R32F, "R32F", 32, C | F},
    {RdFormat::G32R32F, "G32R32F", 64, C | F},
    {RdFormat::A32B32G32R32F, "A32B32G32R32F", 128, C | F},
    {RdFormat::DXT1, "DXT1", 4, C | RD_FORMAT_BLOCK},
    {RdFormat::DXT3, "DXT3", 8, C | RD_FORMAT_BLOCK},
    {RdFormat::DXT5, "DXT5", 8, C | RD_FORMAT_BLOCK},
};

} // namespace

const RdFormatInfo* rdFormatTable(u32* count)
{
    *count = u32(sizeof kFormats / sizeof kFormats[0]);
    return kFormats;
}

// A linear search of the table; the returned pointer is into static storage and stays valid for
// the whole run.
const RdFormatInfo* rdFormatInfo(RdFormat format)
{
    for (const RdFormatInfo& info : kFormats)
        if (info.format == format)
            return &info;
    return nullptr;
}

namespace {

// Returns the largest u64 instead of a wrapped product when a times b overflows, using the GCC and
// Clang overflow builtin.
u64 saturatedProduct(u64 a, u64 b)
{
    u64 product;
    return __builtin_mul_overflow(a, b, &product) ? ~u64(0) : product;
}

} // namespace

RdLevelLayout rdLevelLayout(const RdFormatInfo& info, u32 width, u32 height, u32 depth, u32 level)
{
    RdLevelLayout out{};
    out.width = std::max(width >> level, 1u);
    out.height = std::max(height >> level, 1u);
    out.depth = std::max(depth >> level, 1u);
    if (info.flags & RD_FORMAT_BLOCK) {
        // Block formats store bits per texel averaged over 16 texels: DXT1 at 4 bits gives 8-byte
        // blocks, and DXT3 and DXT5 at 8 bits give 16. A 10-texel-wide DXT1 texture is 5 wide at
        // level 1, so (5 + 3) / 4 = 2 blocks and a row pitch of 16 bytes.
        const u64 blockBytes = info.bitsPerPixel * 16 / 8;
        out.rowPitch = std::max<u64>((u64(out.width) + 3) / 4, 1) * blockBytes;
        out.rows = std::max((out.height + 3) / 4, 1u);
    } else {
        // Example: a 5-texel row of R5G6B5 is 80 bits or 10 bytes, rounded up to 12.
        out.rowPitch = ((u64(out.width) * info.bitsPerPixel + 7) / 8 + 3) & ~u64(3); // rows start on 4 bytes
        out.rows = out.height;
    }
    out.slicePitch = saturatedProduct(out.rowPitch, out.rows);
    out.size = saturatedProduct(out.slicePitch, out.depth);
    return out;
}

u32 rdFullMipCount(u32 width, u32 height, u32 depth)
{
    // Including 1 keeps the result at 1 when every size is 0; 256 x 128 halves eight times before
    // reaching 1, giving 9 levels.
    u32 largest = std::max({width, height, depth, 1u});
    u32 levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}
