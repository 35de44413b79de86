#pragma once
// Pixel formats by their Direct3D 9 codes (the codes texture files store) and their memory sizes.
#include "foundation/types.h"

constexpr u32 rdFourCC(char a, char b, char c, char d)
{
    return u32(u8(a)) | u32(u8(b)) << 8 | u32(u8(c)) << 16 | u32(u8(d)) << 24;
}

enum class RdFormat : u32 {
    Unknown = 0,
    R8G8B8 = 20, // never created; listed so that files naming it are refused by name
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    A8 = 28,
    A2B10G10R10 = 31,
    A8B8G8R8 = 32,
    X8B8G8R8 = 33,
    G16R16 = 34,
    A2R10G10B10 = 35,
    A16B16G16R16 = 36,
    L8 = 50,
    A8L8 = 51,
    V8U8 = 60,
    Q8W8V8U8 = 63,
    V16U16 = 64,
    D32 = 71,
    D24S8 = 75,
    D24X8 = 77,
    D16 = 80,
    L16 = 81,
    Index16 = 101,
    Index32 = 102,
    Q16W16V16U16 = 110,
    R16F = 111,
    G16R16F = 112,
    A16B16G16R16F = 113,
    R32F = 114,
    G32R32F = 115,
    A32B32G32R32F = 116,
    DXT1 = rdFourCC('D', 'X', 'T', '1'),
    DXT3 = rdFourCC('D', 'X', 'T', '3'),
    DXT5 = rdFourCC('D', 'X', 'T', '5'),
};

enum : u32 {
    RD_FORMAT_COLOR = 0x01,
    RD_FORMAT_DEPTH = 0x02,
    RD_FORMAT_STENCIL = 0x04,
    RD_FORMAT_BLOCK = 0x08,  // 4 x 4 compressed blocks
    RD_FORMAT_FLOAT = 0x10,
    RD_FORMAT_SIGNED = 0x20,
    RD_FORMAT_INDEX = 0x40,
};

struct RdFormatInfo {
    RdFormat format;
    const char* name;
    u32 bitsPerPixel; // for block formats: bits per texel averaged over a block
    u32 flags;
};

// Null for a code that is no format this engine knows (a bad value read from a file).
const RdFormatInfo* rdFormatInfo(RdFormat format);
// Every known format.
const RdFormatInfo* rdFormatTable(u32* count);
inline const RdFormatInfo* rdFormatInfoFromCode(u32 code) { return rdFormatInfo(RdFormat(code)); }

// The memory layout of one level: bytes from one row (of texels, or of 4 x 4 blocks) to the
// next, the number of such rows, and the bytes of one 2D slice. Rows start on 4-byte
// boundaries, top row first.
// Sizes are 64-bit: a 16384 x 16384 level of 16-byte texels is 4 GiB. A size beyond 64 bits
// saturates, so that no check against a file or a limit can pass by wrapping.
struct RdLevelLayout {
    u32 width, height, depth;
    u64 rowPitch;
    u32 rows;
    u64 slicePitch;
    u64 size; // slicePitch * depth
};
RdLevelLayout rdLevelLayout(const RdFormatInfo& info, u32 width, u32 height, u32 depth, u32 level);

// floor(log2(max(width, height, depth))) + 1: the full mip chain.
u32 rdFullMipCount(u32 width, u32 height, u32 depth = 1);
