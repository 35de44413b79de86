#pragma once
// The six vertex formats of model files and the vertex declarations they are drawn with. Every
// vertex has 32 bytes in stream 0; some formats add a few bytes in stream 1 that only material
// drawing reads. Depth, shadow and velocity drawing use each format's depth declaration
// (stream 0 only); material drawing its material declaration.
//
//   format 0: 0 short4n position, 8 ubyte4 blend indices, 12 ubyte4n blend weights, 16 ubyte4n
//             normal, 20 ubyte4n tangent, 24 half2 texcoord 0, 28 half2 texcoord 1
//   format 1: 0 position, 8 and 12 ubyte4 blend indices 0 and 1, 16 and 20 ubyte4n weights 0 and
//             1, 24 ubyte4n normal, 28 half2 texcoord 0; stream 1 (8 bytes): 0 half2 texcoord 1,
//             4 ubyte4n tangent
//   format 2: 0 float3 position, 12 ubyte4n normal, 16 ubyte4n tangent, 20, 24, 28 half2
//             texcoords 0-2; stream 1 (4 bytes): 0 half2 texcoord 3
//   format 3: as 2 with a colour at 28; with switch 5 at 1, stream 1 (4 bytes): texcoord 2
//   format 4: as 0 but 20 ubyte4 texcoord 0, 24 and 28 half2 texcoords 1 and 2; stream 1
//             (4 bytes): 0 ubyte4n tangent
//   format 5: as 0 with a colour at 28
//
// The second set of blend indices and weights reaches the shaders as texture coordinates 5 and
// 6 (content/shader/material/skinning.glsl).
#include "foundation/types.h"

namespace mod {

constexpr u32 kVertexFormats = 6;

// Joint influences a vertex of the format carries: 8 for format 1, none for the rigid formats 2
// and 3, 4 for the others.
constexpr u32 blendInfluences(u32 format)
{
    return format == 1 ? 8 : format == 2 || format == 3 || format >= kVertexFormats ? 0 : 4;
}

// One of the declarations model drawing uses; a model file's primitives keep their numbers.
enum Declaration : u8 {
    DECL_F0, DECL_F1_DEPTH, DECL_F1, DECL_F2_DEPTH, DECL_F2, DECL_F3, DECL_F3_STREAM1, DECL_F4_DEPTH, DECL_F4,
    DECL_F5, DECL_COUNT
};
constexpr u32 kMaxDeclarationWords = 12;

// The element words (render/commands/trans_buffers.h) of a declaration, zero-terminated.
const u32* declarationWords(Declaration declaration);
// The depth and material declarations of a vertex format; `switch5` is the material's switch 5
// value (format 3 reads stream 1 when it is 1).
Declaration depthDeclaration(u32 format);
Declaration materialDeclaration(u32 format, u32 switch5);
// Bytes one vertex takes in stream 1 under a declaration (0: stream 0 only).
u32 stream1Stride(Declaration declaration);

// Where each attribute of a format lies: the stream (0 or 1) and byte offset, or -1 for
// absent. Types follow the table above.
struct VertexLayout {
    enum Attribute : u8 {
        POSITION, BLEND_INDICES, BLEND_WEIGHTS, BLEND_INDICES2, BLEND_WEIGHTS2, NORMAL, TANGENT, TEXCOORD0,
        TEXCOORD1, TEXCOORD2, TEXCOORD3, COLOR, ATTRIBUTES
    };
    struct Place {
        s8 stream = -1;
        u8 offset = 0;
        u8 type = 0; // TRANS_VT_*
    };
    Place place[ATTRIBUTES];
    u32 stream1Stride = 0;
    bool quantised = false; // short4n positions
};
// The layout material drawing reads (format 3 with its stream-1 texture coordinate when
// `switch5` is 1); an empty layout for a format beyond 5.
VertexLayout vertexLayout(u32 format, u32 switch5 = 0);

} // namespace mod
