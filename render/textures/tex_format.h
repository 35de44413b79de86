#pragma once
// The texture files, shared by their loaders (render/texture_resource.h and its kin) and the
// content builder's writer (tools/texture_writer.h).
//
// Little-endian. Every file starts with the same 40-byte header:
//    0  magic ("TEX", "RTX" or "2TX" and a zero byte)
//    4  u16 version (112; "2TX" holds the u32 1 in bytes 4-7)
//    6  u8  kind in bits 0-3, encoding in bits 4-6
//    7  u8  flags ("RTX" only: bit 0 size relative to the render size, bit 1 render target)
//    8  u8  level count          9  u8 face count (6 for cube maps, 1 otherwise)
//   12  u16 width  14 u16 height  16 u16 depth (volume textures; 0 or 1 otherwise)
//   20  u32 pixel format (RdFormat code; DXT formats as their four-character codes)
//   24  f32 range[4]
// "TEX" then holds, for cube maps only, 27 floats of lighting coefficients (9 RGB triples), then
// one u32 file offset per face and level, face-major (offset[face * levels + level]). A level is
// its rows one after another, each of the size rdLevelLayout gives (block rows for DXT formats,
// partial blocks counted whole); a volume level holds its depth slices one after another.
// With the relative flag, an "RTX" file's width and height are ratios to the render size in
// 1/4096 units. Neither "RTX" nor "2TX" carries pixel data.
#include <string>

#include "foundation/types.h"
#include "render/device/pixel_format.h"

namespace tex {

constexpr u32 kImageMagic = 0x00584554;        // "TEX\0"
constexpr u32 kRenderTargetMagic = 0x00585452; // "RTX\0"
constexpr u32 kRuntimeMagic = 0x00585432;      // "2TX\0"
constexpr u16 kVersion = 112;
constexpr u32 kRuntimeVersion = 1;
constexpr u32 kHeaderSize = 40;
constexpr u32 kLightingFloats = 27;
constexpr u32 kLightingSize = kLightingFloats * 4;
constexpr u32 kRatioOne = 4096; // a relative size of 1.0
constexpr u32 kMaxLevels = 16;  // a full chain of the largest size the fields hold

enum Kind : u8 {
    KIND_1D = 1, // a 2D texture of height 1
    KIND_2D = 2,
    KIND_CUBE = 3,
    KIND_VOLUME = 4,
};

enum : u8 {
    FLAG_RELATIVE = 0x01,
    FLAG_RENDER_TARGET = 0x02,
};

// Encodings travel to the shaders with the texture; 2 with a range of 1 in its first and last
// component means nothing and is cleared on load.
constexpr u8 kEncodeMask = 7;
constexpr u8 kEncodeRange = 2;

struct Header {
    u32 magic = kImageMagic;
    u16 version = kVersion;
    u8 kind = KIND_2D;
    u8 encode = 0;
    u8 flags = 0;
    u8 levels = 1;
    u8 faces = 1;
    u16 width = 1, height = 1, depth = 1;
    u32 format = u32(RdFormat::A8R8G8B8);
    f32 range[4] = {1, 1, 1, 1};
};

void readHeader(const u8* bytes, Header& out);  // kHeaderSize bytes
void writeHeader(const Header& header, u8* out); // kHeaderSize bytes

constexpr u32 faceCount(u8 kind) { return kind == KIND_CUBE ? 6 : 1; }
// The depth a level chain is counted with: the volume's depth, 1 for every other kind.
constexpr u32 chainDepth(const Header& h) { return h.kind == KIND_VOLUME ? h.depth : 1; }

// Why the header's kind, faces, size, level count or format cannot describe a texture of pixel
// data (for "TEX") or a render target (for "RTX", whose relative sizes are ratios); empty when
// they can. The magic and version are the caller's to check.
std::string checkImageHeader(const Header& h);
std::string checkRenderTargetHeader(const Header& h);

// The layout of one level of the texture the header describes; the format must be known.
RdLevelLayout levelLayout(const Header& h, u32 level);
// Where the offset table starts: after the header and, for cube maps, the lighting floats.
constexpr u32 offsetTableAt(const Header& h) { return kHeaderSize + (h.kind == KIND_CUBE ? kLightingSize : 0); }

// The name of a format code for messages ("DXT1", "R8G8B8", or the number).
std::string formatName(u32 code);

} // namespace tex
