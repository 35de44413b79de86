/*
 * Converts an RGBA8 level into the bytes of an RdFormat, using rdLevelLayout for its size and
 * pitches. Uncompressed formats are packed texel by texel into each row and slice. Block formats
 * are compressed 4 x 4 texels at a time with stb_dxt. canEncodeFormat lists the formats handled;
 * for any other, packTexel writes nothing and the level stays zeros.
 */
#include "tools/texture_encode.h"

#include <algorithm>
#include <cstring>

#include <stb_dxt.h>

namespace {

// Channels scaled from 8 bits to `bits`, rounded.
u32 scaled(u8 value, u32 bits) { return (u32(value) * ((1u << bits) - 1) + 127) / 255; }

// Weights 77 + 150 + 29 sum to 256, so the shift gives a weighted average and the +128 rounds:
// white stays 255.
u8 luminance(const u8* t) { return u8((u32(t[0]) * 77 + u32(t[1]) * 150 + u32(t[2]) * 29 + 128) >> 8); }

// One texel of an uncompressed format, little-endian, in `out`; the number of bytes.
u32 packTexel(const u8* t, RdFormat format, u8* out)
{
    // Writes the low byte first, so A8R8G8B8 lands in memory as B, G, R, A.
    auto put = [out](u32 word, u32 bytes) {
        for (u32 i = 0; i < bytes; ++i)
            out[i] = u8(word >> (8 * i));
        return bytes;
    };
    const u32 r = t[0], g = t[1], b = t[2], a = t[3];
    const u32 r5 = scaled(t[0], 5), g5 = scaled(t[1], 5), b5 = scaled(t[2], 5);
    switch (format) {
    case RdFormat::A8R8G8B8: return put(a << 24 | r << 16 | g << 8 | b, 4);
    // The unused bits are set to ones.
    case RdFormat::X8R8G8B8: return put(0xFFu << 24 | r << 16 | g << 8 | b, 4);
    case RdFormat::A8B8G8R8: return put(a << 24 | b << 16 | g << 8 | r, 4);
    case RdFormat::X8B8G8R8: return put(0xFFu << 24 | b << 16 | g << 8 | r, 4);
    // scaled(128, 5) is (3968 + 127) / 255 = 16 of 31.
    case RdFormat::R5G6B5: return put(r5 << 11 | scaled(t[1], 6) << 5 | b5, 2);
    case RdFormat::X1R5G5B5: return put(1u << 15 | r5 << 10 | g5 << 5 | b5, 2);
    // One alpha bit, set from 128 up.
    case RdFormat::A1R5G5B5: return put((a >= 128 ? 1u : 0u) << 15 | r5 << 10 | g5 << 5 | b5, 2);
    case RdFormat::A4R4G4B4:
        return put(scaled(t[3], 4) << 12 | scaled(t[0], 4) << 8 | scaled(t[1], 4) << 4 | scaled(t[2], 4), 2);
    case RdFormat::A8: return put(a, 1);
    case RdFormat::L8: return put(luminance(t), 1);
    case RdFormat::A8L8: return put(a << 8 | luminance(t), 2);
    default: return 0;
    }
}

// DXT3 alpha: 4 bits a texel, row by row, the first texel in the low bits.
void explicitAlpha(const u8 block[64], u8* out)
{
    // Eight bytes: each pairs two texels, the earlier in the low nibble.
    for (u32 i = 0; i < 16; i += 2)
        out[i / 2] = u8(scaled(block[i * 4 + 3], 4) | scaled(block[(i + 1) * 4 + 3], 4) << 4);
}

void encodeBlocks(const Rgba8Image& level, RdFormat format, const RdLevelLayout& layout, u8* out)
{
    // DXT1 blocks take 8 bytes; DXT3 and DXT5 add 8 bytes of alpha.
    const u32 blockBytes = format == RdFormat::DXT1 ? 8 : 16;
    u8 block[64];
    for (u32 by = 0; by < layout.rows; ++by)
        for (u32 bx = 0; bx < layout.rowPitch / blockBytes; ++bx) {
            // Blocks past the right or bottom edge repeat the last column or row: with width 6 the
            // second block reads columns 4, 5, 5, 5.
            for (u32 y = 0; y < 4; ++y)
                for (u32 x = 0; x < 4; ++x)
                    std::memcpy(&block[(y * 4 + x) * 4],
                                level.texel(std::min(bx * 4 + x, level.width - 1), std::min(by * 4 + y, level.height - 1)),
                                4);
            u8* dest = out + size_t(by) * layout.rowPitch + size_t(bx) * blockBytes;
            switch (format) {
            case RdFormat::DXT1: stb_compress_dxt_block(dest, block, 0, STB_DXT_HIGHQUAL); break;
            case RdFormat::DXT3:
                explicitAlpha(block, dest);
                // stb_dxt's colour-only block follows the explicit alpha.
                stb_compress_dxt_block(dest + 8, block, 0, STB_DXT_HIGHQUAL);
                break;
            // With alpha set, stb_dxt writes an interpolated alpha block before the colour, all 16
            // bytes.
            default: stb_compress_dxt_block(dest, block, 1, STB_DXT_HIGHQUAL); break;
            }
        }
}

} // namespace

bool canEncodeFormat(RdFormat format)
{
    switch (format) {
    case RdFormat::A8R8G8B8: case RdFormat::X8R8G8B8: case RdFormat::A8B8G8R8: case RdFormat::X8B8G8R8:
    case RdFormat::R5G6B5: case RdFormat::X1R5G5B5: case RdFormat::A1R5G5B5: case RdFormat::A4R4G4B4:
    case RdFormat::A8: case RdFormat::L8: case RdFormat::A8L8:
    case RdFormat::DXT1: case RdFormat::DXT3: case RdFormat::DXT5:
        return true;
    default:
        return false;
    }
}

std::vector<u8> encodeLevel(const Rgba8Image& level, RdFormat format)
{
    const RdFormatInfo& info = *rdFormatInfo(format);
    const RdLevelLayout layout = rdLevelLayout(info, level.width, level.height, level.depth, 0);
    std::vector<u8> out(size_t(layout.size), 0);
    if (info.flags & RD_FORMAT_BLOCK) {
        encodeBlocks(level, format, layout, out.data());
        return out;
    }
    for (u32 z = 0; z < level.depth; ++z)
        for (u32 y = 0; y < level.height; ++y) {
            // Rows and slices start at the layout's pitches; bytes a row does not fill stay zero.
            u8* row = out.data() + size_t(z) * layout.slicePitch + size_t(y) * layout.rowPitch;
            for (u32 x = 0; x < level.width; ++x)
                row += packTexel(level.texel(x, y, z), format, row);
        }
    return out;
}
