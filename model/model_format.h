#pragma once
// The model file ("MOD", extension "mod", little-endian; offsets from the start of the file).
//
// Header (144 bytes):
//    0  4   magic "MOD" and a zero byte       4  2  version 153, 154 or 156
//    6  2   joint count J (at most 255)        8  2  primitive count P     10  2  material count M
//   12  4   vertex count      16  4  index count      20  4  polygon count (triangles drawn)
//   24  4   bytes of vertex block A (stream 0)        28  4  bytes of vertex block B (stream 1)
//   32  4   texture name count T      36  4  LOD group count G      40  4  skinning palette count X
//   44  4   offset of the joint block     48  4  of the group block     52  4  of the texture and
//           material block    56  4  of the primitive block    60  4  of vertex block A
//   64  4   of vertex block B     68  4  of the index block     72  8  reserved
//   80 16   bounding sphere (centre x, y, z, radius)    96 16  box minimum (x, y, z, w)
//  112 16   box maximum (x, y, z, w)      128  4  LOD distance 1 (s32)    132  4  LOD distance 2
//  136  8   reserved
//
// Version 156 adds 32 bytes after the header: for each of three arrays (of 8-, 16- and 4-byte
// entries, in that order) a u32 count and a u32 reserved word, then 8 reserved bytes; the arrays
// follow at once, the 4-byte entries first, then the 16-byte and the 8-byte ones. The loader
// keeps them as they are for the model unit; the writer writes version 154.
//
// Blocks (a block whose count is zero is absent; every block lies wholly inside the file):
//   joints     J records of 24 bytes; J local matrices (64 bytes each); J inverse bind matrices
//              (64 bytes each); the joint number table (256 bytes: the joint index of each joint
//              number, 255 where there is none); X skinning palettes of 36 bytes
//   groups     G records of 32 bytes: u32 group number at 0, centre x, y, z at 16
//   textures   T names of 64 bytes (zero-terminated path text), then M material records of
//              160 bytes
//   primitives P records of 52 bytes, a u32 volume count V, V volume records of 144 bytes
//   vertex blocks A and B: the raw vertices of streams 0 and 1
//   indices    index count x u16
//
// Joint record: 0 joint number, 1 parent index (255 for a root; otherwise below the joint's
// own index), 2 mirror joint index (the joint itself on the centre line), 8 length (f32),
// 12 offset from the parent (3 floats).
// Palette: u32 joint count n (1 to 32), 32 bytes of joint indices of which the first n count;
// blend indices of a skinned primitive's vertices are positions in its palette.
//
// Material record (40 words): word 0 bits 2-13 the kind code (1, 8, 16, 32 or 64) and bits
// 27-29 the vertex format (0-5); word 1 the switch values (bits 0-3, 6-9, 10-13, 14-17, 18-21,
// 22-25); word 2 the technique's name hash; words 3-5 are filled at load; words 6-14 texture
// references (base, normal, mask, light, shadow, additional, environment, detail, occlusion:
// texture number + 1, 0 for none); 30, 31 light-blend and shadow-blend maps; 38 height map;
// 39 gloss map. The factors, as this program uses them:
//   16-18  DiffuseFactor r, g, b (the material's colour)    19  FresnelBias
//   24, 25 ParallaxFactor x, y                               32  SpecularFactor   33  SpecularPow
//   34     its sign flips the normal map's green (negative: NormalMapFlip)   35  FresnelFactor
//   36     byte 0 bits 5-7 = 3: reverse-subtractive blend; byte 1 = 2: additive blend
//   37     alpha reference
//
// Primitive record: 0 u16 group number, 2 u16 material index, 4 enabled, 5 LOD mask (1 near,
// 2 middle, 4 far), 8 u32 flags (bit 31 sort by the first volume's depth, bit 25 drawn in
// scene kind 16, bit 26 in scene kind 2, bits 16-23 the strip bits: 16 continues the previous
// primitive's strip; 16, 18, 19, 20, 21 all set let depth drawing join it to the previous
// one, 16, 17, 19, 23 material drawing), 14 u16 highest vertex index, 28 u32 first index,
// 32 u32 index count (at least 3: a triangle strip), 36 u32 base vertex, 40, 41 filled at
// load, 42 u16 lowest vertex index, 44 u8 volume count, 45 u8 palette index, 48 filled at load.
//
// Volume record: 0 u32 joint index the volume follows (skinned models; its sphere centre and
// oriented box lie in that joint's bind space), 16 sphere centre and 28 radius, 32 box minimum,
// 48 box maximum (model space), 64 the oriented box's frame (4 x 4), 128 its half extents.
//
// Vertex formats (model/model_vertex_formats.h): every vertex has 32 bytes in stream 0.
// Positions stored as short4n are quantised to the model's box: p = min + (n + 1) / 2 x size,
// n the normalised value; normals and tangents as ubyte4n hold (v + 1) / 2 (tangent w: the
// bitangent's sign).
//
// rModel (model/model_resource.h) reads it; tools/model_writer.h writes it.
#include "foundation/types.h"

namespace mod {

constexpr u32 kMagic = 0x00444F4D; // "MOD\0"
constexpr u16 kVersion153 = 153;
constexpr u16 kVersion154 = 154;
constexpr u16 kVersion156 = 156;

constexpr u32 kHeaderSize = 144;
constexpr u32 kExtraBlockSize = 32; // version 156
constexpr u32 kJointRecordSize = 24;
constexpr u32 kMatrixSize = 64;
constexpr u32 kJointTableSize = 256;
constexpr u32 kPaletteSize = 36;
constexpr u32 kGroupSize = 32;
constexpr u32 kTextureNameSize = 64;
constexpr u32 kMaterialSize = 160;
constexpr u32 kMaterialWords = kMaterialSize / 4;
constexpr u32 kPrimitiveSize = 52;
constexpr u32 kVolumeSize = 144;
constexpr u32 kStream0Stride = 32;

constexpr u32 kMaxJoints = 255; // joint indices are bytes; 255 means none
constexpr u8 kNoJoint = 255;
constexpr u32 kMaxPaletteJoints = 32;

// Header fields.
enum : u32 {
    H_VERSION = 4, H_JOINTS = 6, H_PRIMITIVES = 8, H_MATERIALS = 10, H_VERTICES = 12, H_INDICES = 16,
    H_POLYGONS = 20, H_BLOCK_A_SIZE = 24, H_BLOCK_B_SIZE = 28, H_TEXTURES = 32, H_GROUPS = 36, H_PALETTES = 40,
    H_JOINT_OFFSET = 44, H_GROUP_OFFSET = 48, H_MATERIAL_OFFSET = 52, H_PRIMITIVE_OFFSET = 56,
    H_BLOCK_A_OFFSET = 60, H_BLOCK_B_OFFSET = 64, H_INDEX_OFFSET = 68, H_SPHERE = 80, H_BOX_MIN = 96,
    H_BOX_MAX = 112, H_LOD_DISTANCE1 = 128, H_LOD_DISTANCE2 = 132,
};

// Material record words.
enum : u32 {
    W_KIND_FORMAT = 0, W_SWITCHES = 1, W_TECHNIQUE = 2, W_VARIATION = 3, W_DEPTH_DECL = 4, W_MATERIAL_DECL = 5,
    W_TEXTURES = 6, W_DIFFUSE = 16, W_FRESNEL_BIAS = 19, W_PARALLAX = 24, W_LIGHT_BLEND_MAP = 30,
    W_SHADOW_BLEND_MAP = 31, W_SPECULAR_FACTOR = 32, W_SPECULAR_POW = 33, W_NORMAL_SIGN = 34,
    W_FRESNEL_FACTOR = 35, W_BLEND = 36, W_ALPHA_REF = 37, W_HEIGHT_MAP = 38, W_GLOSS_MAP = 39,
};
// The nine texture references of words 6-14, in order.
enum TextureSlot : u32 {
    TEX_BASE, TEX_NORMAL, TEX_MASK, TEX_LIGHT, TEX_SHADOW, TEX_ADDITIONAL, TEX_ENVIRONMENT, TEX_DETAIL,
    TEX_OCCLUSION, TEX_SLOTS
};

// Material kind codes (word 0 bits 2-13) and the material types they give.
constexpr u32 kindCode(u32 word0) { return word0 >> 2 & 0xFFF; }
constexpr u32 vertexFormat(u32 word0) { return word0 >> 27 & 7; }
constexpr u32 kindWord(u32 kind, u32 format) { return (kind & 0xFFF) << 2 | (format & 7) << 27; }
// The material type of a kind code; 0 for a code that names none.
constexpr u8 materialType(u32 kind)
{
    switch (kind) {
    case 1: return 16;
    case 8: return 2;
    case 16: return 1;
    case 32: return 4;
    case 64: return 8;
    default: return 0;
    }
}
// The six switch values of word 1, four bits each.
constexpr u32 switchValue(u32 word1, u32 index)
{
    constexpr u32 kShift[6] = {0, 6, 10, 14, 18, 22};
    return index < 6 ? word1 >> kShift[index] & 0xF : 0;
}
constexpr u32 switchWord(const u32 (&values)[6])
{
    return (values[0] & 0xF) | (values[1] & 0xF) << 6 | (values[2] & 0xF) << 10 | (values[3] & 0xF) << 14 |
           (values[4] & 0xF) << 18 | (values[5] & 0xF) << 22;
}
// The technique variation of the switch values: ((s1 + s5 x 800 + s4 x 100 + s3 x 20 + s2 x 5) x 7 + s0.
constexpr u32 variationOf(u32 word1)
{
    return (switchValue(word1, 1) + switchValue(word1, 5) * 800 + switchValue(word1, 4) * 100 +
            switchValue(word1, 3) * 20 + switchValue(word1, 2) * 5) * 7 + switchValue(word1, 0);
}

// Primitive flags.
enum : u32 {
    PF_DRAW_KIND16 = 1u << 25,
    PF_DRAW_KIND2 = 1u << 26,
    PF_SORT_BY_VOLUME = 1u << 31,
    PF_CONTINUES = 1u << 16,
    PF_JOIN_DEPTH = (1u << 16) | (1u << 18) | (1u << 19) | (1u << 20) | (1u << 21),
    PF_JOIN_MATERIAL = (1u << 16) | (1u << 17) | (1u << 19) | (1u << 23),
};

// LOD masks and levels.
enum : u8 { LOD_NEAR = 1, LOD_MIDDLE = 2, LOD_FAR = 4, LOD_ALL = 7 };

} // namespace mod
