#pragma once
// For tests: decodes one texel of a DXT1, DXT3 or DXT5 level to 8-bit RGBA, as the S3TC rules
// (and OpenGL's DXT1 with one-bit alpha) read it. Interpolated colours are rounded to nearest.
#include <array>

#include "render/device/pixel_format.h"

namespace dxttest {

inline u32 word16(const u8* b) { return u32(b[0]) | u32(b[1]) << 8; }

inline std::array<u8, 3> expand565(u32 c)
{
    const u32 r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
    return {u8(r << 3 | r >> 2), u8(g << 2 | g >> 4), u8(b << 3 | b >> 2)};
}

// Texel i (0..15) of a colour block (8 bytes). A DXT1 block whose first colour is not above the
// second has three colours and transparent black; DXT3 and DXT5 colour blocks always have four.
inline std::array<u8, 4> colorTexel(const u8* block, u32 i, bool dxt1)
{
    const u32 c0 = word16(block), c1 = word16(block + 2);
    const std::array<u8, 3> a = expand565(c0), b = expand565(c1);
    const u32 index = (u32(block[4 + i / 4]) >> (2 * (i % 4))) & 3;
    const bool four = !dxt1 || c0 > c1;
    std::array<u8, 4> out = {0, 0, 0, 255};
    for (int ch = 0; ch < 3; ++ch) {
        switch (index) {
        case 0: out[ch] = a[ch]; break;
        case 1: out[ch] = b[ch]; break;
        case 2: out[ch] = four ? u8((2 * a[ch] + b[ch] + 1) / 3) : u8((a[ch] + b[ch] + 1) / 2); break;
        default: out[ch] = four ? u8((a[ch] + 2 * b[ch] + 1) / 3) : 0; break;
        }
    }
    if (dxt1 && !four && index == 3)
        out[3] = 0;
    return out;
}

inline u8 dxt5Alpha(const u8* block, u32 i)
{
    const u32 a0 = block[0], a1 = block[1];
    u64 bits = 0;
    for (int k = 0; k < 6; ++k)
        bits |= u64(block[2 + k]) << (8 * k);
    const u32 index = u32(bits >> (3 * i)) & 7;
    if (index == 0)
        return u8(a0);
    if (index == 1)
        return u8(a1);
    if (a0 > a1)
        return u8(((8 - index) * a0 + (index - 1) * a1 + 3) / 7);
    if (index == 6)
        return 0;
    if (index == 7)
        return 255;
    return u8(((6 - index) * a0 + (index - 1) * a1 + 2) / 5);
}

// Texel (x, y) of a level whose block rows are `rowPitch` bytes apart.
inline std::array<u8, 4> texel(RdFormat format, const u8* level, u32 rowPitch, u32 x, u32 y)
{
    const u32 blockBytes = format == RdFormat::DXT1 ? 8 : 16;
    const u8* block = level + size_t(y / 4) * rowPitch + size_t(x / 4) * blockBytes;
    const u32 i = (y % 4) * 4 + x % 4;
    if (format == RdFormat::DXT1)
        return colorTexel(block, i, true);
    std::array<u8, 4> out = colorTexel(block + 8, i, false);
    out[3] = format == RdFormat::DXT3 ? u8((block[i / 2] >> (4 * (i % 2)) & 15) * 17) : dxt5Alpha(block, i);
    return out;
}

} // namespace dxttest
