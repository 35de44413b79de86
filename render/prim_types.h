#pragma once
// What units hand the primitive batcher (render/prim_system.h): the vertex, the primitive types
// with the way each is turned into indices, the state word, the flag word and the optional
// parameter block.
//
// Primitive types and their vertex expansions (n is the count given when appending):
//   PRIM_TRIANGLE_STRIP  1  n triangles from n + 2 vertices (each new vertex makes one)
//   PRIM_LINE_LIST       2  n lines from 2n vertices, in pairs
//   PRIM_LINE_STRIP      3  n lines from n + 1 vertices, joined end to end
//   PRIM_QUAD            4  n quads from 4n vertices: top-left, top-right, bottom-left,
//                           bottom-right of each (sprites, particles, billboards)
//   PRIM_TRIANGLE_FAN    9  n triangles from n + 2 vertices around the first
// Every type is drawn as a list (triangles or lines), so that primitives of one state join one
// draw whatever their shape.
#include <cstring>

#include "foundation/math_vector.h"
#include "foundation/types.h"

// One vertex (28 bytes): position, colour 0xAARRGGBB, texture coordinate 0 as normalized shorts
// (value / 32767; the batcher's technique reads x and y), texture coordinate 1 as four bytes the
// effects read (the parallax variation's height scale and the volume variation's softness in
// x, 255 meaning 1).
struct PrimVertex {
    f32 position[3];
    u32 color;
    s16 uv[4];
    u8 extra[4];
};
static_assert(sizeof(PrimVertex) == 28);

// A texture coordinate in -1..1 as the vertex stores it.
inline s16 primUv(f32 value)
{
    const f32 v = value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value;
    return s16(v * 32767.0f + (v < 0 ? -0.5f : 0.5f));
}

enum PrimType : u32 {
    PRIM_TRIANGLE_STRIP = 1,
    PRIM_LINE_LIST = 2,
    PRIM_LINE_STRIP = 3,
    PRIM_QUAD = 4,
    PRIM_TRIANGLE_FAN = 9,
};

// Vertices and indices of n parts of a type; 0 for a type the batcher does not know or n 0.
u32 primVertexCount(u32 type, u32 count);
u32 primIndexCount(u32 type, u32 count);
bool primIsLines(u32 type);
// The list indices of one primitive whose first vertex is `first` (relative to the draw's base).
void primWriteIndices(u32 type, u32 count, u32 first, u16* out);

// ---- the state word: primitives join one draw only while it is the same.
//   31            22 21      11   10     9-8      7-5     4-0
//  | texture set    |        | screen | filter | blend  | type |
enum : u32 {
    PRIM_STATE_TYPE_MASK = 0x1F,
    PRIM_STATE_BLEND_SHIFT = 5,
    PRIM_STATE_BLEND_MASK = 7u << PRIM_STATE_BLEND_SHIFT,
    PRIM_STATE_POINT_FILTER = 1u << 8, // sample the base texture without filtering
    PRIM_STATE_SCREEN = 1u << 10,      // positions are virtual-screen pixels (sPrim::mScreenSize)
    PRIM_STATE_TEXTURE_SET_SHIFT = 22, // set by the builder
    PRIM_STATE_TEXTURE_SET_MASK = 0x3FFu << PRIM_STATE_TEXTURE_SET_SHIFT,
};
// Blend modes (bits 5-7).
enum PrimBlend : u32 {
    PRIM_BLEND_ALPHA,         // colour x alpha over the target
    PRIM_BLEND_ADD,           // colour x alpha added
    PRIM_BLEND_SUBTRACT,      // colour x alpha taken away
    PRIM_BLEND_MULTIPLY,      // the target times the colour
    PRIM_BLEND_OPAQUE,        // no blending
    PRIM_BLEND_PREMULTIPLIED, // colour already multiplied by its alpha
};
constexpr u32 primState(u32 type, u32 blend = PRIM_BLEND_ALPHA, u32 extra = 0)
{
    return (type & PRIM_STATE_TYPE_MASK) | (blend << PRIM_STATE_BLEND_SHIFT & PRIM_STATE_BLEND_MASK) | extra;
}
constexpr u32 primStateType(u32 state) { return state & PRIM_STATE_TYPE_MASK; }
constexpr u32 primStateBlend(u32 state) { return (state & PRIM_STATE_BLEND_MASK) >> PRIM_STATE_BLEND_SHIFT; }
constexpr u32 primStateTextureSet(u32 state) { return state >> PRIM_STATE_TEXTURE_SET_SHIFT; }

// ---- the flag word
enum : u32 {
    PRIM_FLAG_NZ = 1u << 0,            // drawn in TRANSPARENT_NZ
    PRIM_FLAG_NO_EFFECT_PASS = 1u << 1, // a TRANSPARENT primitive never moves to EFFECT
    PRIM_FLAG_NO_DEPTH_TEST = 1u << 3,
    PRIM_FLAG_DEPTH_WRITE = 1u << 4,
    PRIM_FLAG_PARAM_SET = 1u << 5,     // the block's shader parameter set
    PRIM_FLAG_ALPHA_WRITE = 1u << 6,   // alpha is written with the colour
    PRIM_FLAG_VOLUME = 1u << 9,        // soft against the scene's depth (needs the viewport's depth texture)
    PRIM_FLAG_PARALLAX = 1u << 11,     // parallax-mapped by the height in the normal texture's alpha
    PRIM_FLAG_REDUCED = 1u << 12,      // set by the flush: nearer than the reduction depth
    PRIM_FLAG_TWO_FLOAT = 1u << 16,    // the block's two floats: texture-coordinate offset
    PRIM_FLAG_CULL_CLOCKWISE = 1u << 17, // else no culling
    PRIM_FLAG_FOUR_FLOAT = 1u << 19,   // the block's four floats: colour factor
    PRIM_FLAG_NZ_TOO = 1u << 21,       // drawn in TRANSPARENT_NZ
    // Bits that never keep primitives apart.
    PRIM_FLAG_BATCH_IGNORED = 7u << 13,
};

// The optional parameter block of a primitive; which parts count is said by the flags.
struct PrimParamBlock {
    static constexpr u32 kMaxSet = 4;
    struct Value {
        s32 slot; // a shader parameter slot (sShader), float4
        f32 value[4];
    };
    f32 twoFloat[2] = {};
    f32 fourFloat[4] = {1, 1, 1, 1};
    u32 setCount = 0;
    Value set[kMaxSet] = {};

    bool operator==(const PrimParamBlock& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

// ---- the sort entry's key: bits 0-4 the type, 8-22 the depth in depth units, 23-31 the
// builder's sub-scene and kind (sub-scene << 4 | kind).
enum : u32 {
    PRIM_KEY_DEPTH_SHIFT = 8,
    PRIM_KEY_DEPTH_MAX = 0x7FFF,
    PRIM_KEY_DEPTH_MASK = PRIM_KEY_DEPTH_MAX << PRIM_KEY_DEPTH_SHIFT,
    PRIM_KEY_COARSE_DEPTH_MASK = 0x1FFu << 14, // a change here is a depth split
    PRIM_KEY_PLACE_SHIFT = 23,
};
constexpr u32 primKey(u32 subScene, u32 kind, u32 depth, u32 type)
{
    return ((subScene & 31) << 4 | (kind & 15)) << PRIM_KEY_PLACE_SHIFT |
           (depth > PRIM_KEY_DEPTH_MAX ? PRIM_KEY_DEPTH_MAX : depth) << PRIM_KEY_DEPTH_SHIFT | (type & 31);
}
constexpr u32 primKeyDepth(u32 key) { return (key & PRIM_KEY_DEPTH_MASK) >> PRIM_KEY_DEPTH_SHIFT; }
constexpr u32 primKeyKind(u32 key) { return key >> PRIM_KEY_PLACE_SHIFT & 15; }
constexpr u32 primKeySubScene(u32 key) { return key >> (PRIM_KEY_PLACE_SHIFT + 4); }
