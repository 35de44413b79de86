#include "render/textures/tex_format.h"

#include <cstring>

namespace tex {

namespace {

u16 u16At(const u8* b) { return u16(b[0] | b[1] << 8); }
u32 u32At(const u8* b) { return u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24; }
void putU16(u8* b, u16 v)
{
    b[0] = u8(v);
    b[1] = u8(v >> 8);
}
void putU32(u8* b, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[i] = u8(v >> (8 * i));
}

const char* kindName(u8 kind)
{
    switch (kind) {
    case KIND_1D: return "1D";
    case KIND_2D: return "2D";
    case KIND_CUBE: return "cube";
    case KIND_VOLUME: return "volume";
    default: return "unknown";
    }
}

std::string number(u64 value) { return std::to_string(value); }

// The checks both kinds of file share: kind, faces, the shape of the size, a colour format.
std::string checkShape(const Header& h, bool ratios)
{
    if (h.kind < KIND_1D || h.kind > KIND_VOLUME)
        return "kind " + number(h.kind) + " is none of 1D (1), 2D (2), cube (3) and volume (4)";
    if (h.faces != faceCount(h.kind))
        return std::string("a ") + kindName(h.kind) + " texture has " + number(faceCount(h.kind)) +
               (faceCount(h.kind) == 1 ? " face" : " faces") + ", not " + number(h.faces);
    if (h.width == 0 || h.height == 0)
        return "its size " + number(h.width) + " x " + number(h.height) + " is empty";
    if (h.kind == KIND_1D && h.height != 1 && !ratios)
        return "a 1D texture is 1 texel high, not " + number(h.height);
    if (h.kind == KIND_CUBE && h.width != h.height)
        return "a cube map's faces are square, not " + number(h.width) + " x " + number(h.height);
    if (h.kind == KIND_VOLUME ? h.depth == 0 : h.depth > 1)
        return std::string("a ") + kindName(h.kind) + " texture cannot be " + number(h.depth) + " deep";
    const RdFormatInfo* info = rdFormatInfoFromCode(h.format);
    if (!info)
        return "format " + formatName(h.format) + " is not one this engine knows";
    if (!(info->flags & RD_FORMAT_COLOR))
        return "format " + formatName(h.format) + " holds no colour texels";
    if (h.levels == 0)
        return "it has no levels";
    return {};
}

} // namespace

void readHeader(const u8* b, Header& out)
{
    out.magic = u32At(b);
    out.version = u16At(b + 4);
    out.kind = b[6] & 0x0F;
    out.encode = (b[6] >> 4) & kEncodeMask;
    out.flags = b[7];
    out.levels = b[8];
    out.faces = b[9];
    out.width = u16At(b + 12);
    out.height = u16At(b + 14);
    out.depth = u16At(b + 16);
    out.format = u32At(b + 20);
    for (int i = 0; i < 4; ++i) {
        u32 bits = u32At(b + 24 + 4 * i);
        std::memcpy(&out.range[i], &bits, 4);
    }
}

void writeHeader(const Header& h, u8* out)
{
    std::memset(out, 0, kHeaderSize);
    putU32(out, h.magic);
    if (h.magic == kRuntimeMagic) {
        putU32(out + 4, kRuntimeVersion);
        return; // the rest stays zero
    }
    putU16(out + 4, h.version);
    out[6] = u8((h.kind & 0x0F) | (h.encode & kEncodeMask) << 4);
    out[7] = h.flags;
    out[8] = h.levels;
    out[9] = h.faces;
    putU16(out + 12, h.width);
    putU16(out + 14, h.height);
    putU16(out + 16, h.depth);
    putU32(out + 20, h.format);
    for (int i = 0; i < 4; ++i) {
        u32 bits;
        std::memcpy(&bits, &h.range[i], 4);
        putU32(out + 24 + 4 * i, bits);
    }
}

std::string checkImageHeader(const Header& h)
{
    if (std::string why = checkShape(h, false); !why.empty())
        return why;
    const RdFormatInfo* info = rdFormatInfoFromCode(h.format);
    if ((info->flags & RD_FORMAT_BLOCK) && h.kind == KIND_VOLUME)
        return "a volume texture cannot be block-compressed (" + formatName(h.format) + ")";
    const u32 full = rdFullMipCount(h.width, h.height, chainDepth(h));
    if (h.levels > full)
        return number(h.levels) + " levels are more than the " + number(full) + " of a full chain";
    return {};
}

std::string checkRenderTargetHeader(const Header& h)
{
    if (!(h.flags & FLAG_RENDER_TARGET))
        return "it is not marked as a render target";
    if (h.kind == KIND_VOLUME)
        return "a volume texture cannot be a render target";
    if (std::string why = checkShape(h, h.flags & FLAG_RELATIVE); !why.empty())
        return why;
    if (rdFormatInfoFromCode(h.format)->flags & RD_FORMAT_BLOCK)
        return "a block-compressed format (" + formatName(h.format) + ") cannot be drawn into";
    const u32 full = (h.flags & FLAG_RELATIVE) ? kMaxLevels : rdFullMipCount(h.width, h.height);
    if (h.levels > full)
        return number(h.levels) + " levels are more than the " + number(full) + " of a full chain";
    return {};
}

RdLevelLayout levelLayout(const Header& h, u32 level)
{
    return rdLevelLayout(*rdFormatInfoFromCode(h.format), h.width, h.height, chainDepth(h), level);
}

std::string formatName(u32 code)
{
    if (const RdFormatInfo* info = rdFormatInfoFromCode(code))
        return info->name;
    if (code == u32(RdFormat::R8G8B8))
        return "R8G8B8";
    return number(code);
}

} // namespace tex
