/*
 * Reads and writes the fixed 40-byte texture header and judges whether a header can describe a
 * usable texture. checkShape holds the tests that both file kinds share. checkImageHeader and
 * checkRenderTargetHeader add their own tests. Each returns an empty string for a usable header,
 * or one sentence naming the first problem found, since every check returns at once.
 */
#include "render/textures/tex_format.h"

#include <cstring>

#include "foundation/binary_view.h"
#include "foundation/byte_order.h"

namespace tex {

namespace {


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

// The checks both kinds of file share: kind, faces, the shape of the size, a colour format.
std::string checkShape(const Header& h, bool ratios)
{
    // Kinds outside 1 to 4 are refused before the face count is compared with faceCount.
    if (h.kind < KIND_1D || h.kind > KIND_VOLUME)
        return "kind " + rkNumberText(h.kind) + " is none of 1D (1), 2D (2), cube (3) and volume (4)";
    // A cube must state 6 faces, and every other kind 1.
    if (h.faces != faceCount(h.kind))
        return std::string("a ") + kindName(h.kind) + " texture has " + rkNumberText(faceCount(h.kind)) +
               (faceCount(h.kind) == 1 ? " face" : " faces") + ", not " + rkNumberText(h.faces);
    if (h.width == 0 || h.height == 0)
        return "its size " + rkNumberText(h.width) + " x " + rkNumberText(h.height) + " is empty";
    // With ratios, as for relative render targets, the height is a fraction of the render height
    // in 1/4096 units, so a 1D target's height need not be 1.
    if (h.kind == KIND_1D && h.height != 1 && !ratios)
        return "a 1D texture is 1 texel high, not " + rkNumberText(h.height);
    if (h.kind == KIND_CUBE && h.width != h.height)
        return "a cube map's faces are square, not " + rkNumberText(h.width) + " x " + rkNumberText(h.height);
    // A volume needs a depth of at least 1; other kinds allow only 0 or 1.
    if (h.kind == KIND_VOLUME ? h.depth == 0 : h.depth > 1)
        return std::string("a ") + kindName(h.kind) + " texture cannot be " + rkNumberText(h.depth) + " deep";
    const RdFormatInfo* info = rdFormatInfoFromCode(h.format);
    if (!info)
        return "format " + formatName(h.format) + " is not one this engine knows";
    // A known format is still refused when its info lacks the colour flag.
    if (!(info->flags & RD_FORMAT_COLOR))
        return "format " + formatName(h.format) + " holds no colour texels";
    // The level count is checked last, after the format.
    if (h.levels == 0)
        return "it has no levels";
    return {};
}

} // namespace

void readHeader(const u8* bytes, Header& out)
{
    // Fields sit at fixed offsets; bytes 10-11 and 18-19 are read by nothing.
    const RkBinaryView b(bytes, kHeaderSize);
    out.magic = b.u32At(0);
    out.version = b.u16At(4);
    // Byte 6 packs two fields: 0x23 gives kind 3 (cube) and encoding 2. The encoding mask drops
    // bit 7, so 0xA3 decodes the same way.
    out.kind = b.u8At(6) & 0x0F;
    out.encode = (b.u8At(6) >> 4) & kEncodeMask;
    out.flags = b.u8At(7);
    out.levels = b.u8At(8);
    out.faces = b.u8At(9);
    out.width = b.u16At(12);
    out.height = b.u16At(14);
    out.depth = b.u16At(16);
    out.format = b.u32At(20);
    for (int i = 0; i < 4; ++i)
        out.range[i] = b.f32At(24 + 4 * u64(i));
}

void writeHeader(const Header& h, u8* out)
{
    // Zeroing first leaves the unused bytes, and the whole tail of a runtime header, at zero.
    std::memset(out, 0, kHeaderSize);
    rkStoreU32(out, h.magic);
    if (h.magic == kRuntimeMagic) {
        // The runtime header stores a u32 version across bytes 4-7, where other headers hold the
        // u16 version, the kind and the flags.
        rkStoreU32(out + 4, kRuntimeVersion);
        return; // the rest stays zero
    }
    rkStoreU16(out + 4, h.version);
    out[6] = u8((h.kind & 0x0F) | (h.encode & kEncodeMask) << 4);
    out[7] = h.flags;
    out[8] = h.levels;
    out[9] = h.faces;
    rkStoreU16(out + 12, h.width);
    rkStoreU16(out + 14, h.height);
    rkStoreU16(out + 16, h.depth);
    rkStoreU32(out + 20, h.format);
    for (int i = 0; i < 4; ++i) {
        u32 bits;
        // Each float is stored by its bit pattern, so rkStoreU32 can put it in file byte order.
        std::memcpy(&bits, &h.range[i], 4);
        rkStoreU32(out + 24 + 4 * i, bits);
    }
}

std::string checkImageHeader(const Header& h)
{
    if (std::string why = checkShape(h, false); !why.empty())
        return why;
    const RdFormatInfo* info = rdFormatInfoFromCode(h.format);
    // checkShape has already refused unknown codes, so the lookup finds an entry here.
    if ((info->flags & RD_FORMAT_BLOCK) && h.kind == KIND_VOLUME)
        return "a volume texture cannot be block-compressed (" + formatName(h.format) + ")";
    // chainDepth makes a volume's chain count its depth, while every other kind counts 1.
    const u32 full = rdFullMipCount(h.width, h.height, chainDepth(h));
    if (h.levels > full)
        return rkNumberText(h.levels) + " levels are more than the " + rkNumberText(full) + " of a full chain";
    return {};
}

std::string checkRenderTargetHeader(const Header& h)
{
    // Checked before the shape, so a header without the flag gets this message even when its shape
    // is also wrong.
    if (!(h.flags & FLAG_RENDER_TARGET))
        return "it is not marked as a render target";
    if (h.kind == KIND_VOLUME)
        return "a volume texture cannot be a render target";
    // The masked FLAG_RELATIVE bit converts to true, which switches checkShape to ratio sizes.
    if (std::string why = checkShape(h, h.flags & FLAG_RELATIVE); !why.empty())
        return why;
    if (rdFormatInfoFromCode(h.format)->flags & RD_FORMAT_BLOCK)
        return "a block-compressed format (" + formatName(h.format) + ") cannot be drawn into";
    // Relative sizes are ratios rather than texel counts, so the limit becomes the longest chain
    // the size fields allow: kMaxLevels, 16.
    const u32 full = (h.flags & FLAG_RELATIVE) ? kMaxLevels : rdFullMipCount(h.width, h.height);
    if (h.levels > full)
        return rkNumberText(h.levels) + " levels are more than the " + rkNumberText(full) + " of a full chain";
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
    // Reached only when the lookup has no entry for the code. R8G8B8 is named by hand, and any
    // other code prints as its number.
    if (code == u32(RdFormat::R8G8B8))
        return "R8G8B8";
    return rkNumberText(code);
}

} // namespace tex
