/*
 * Describes where each vertex attribute sits (stream, byte offset, element type) for vertex
 * formats 0 to 5, some of which spill attributes into a second stream. A lazily built static table
 * turns those layouts into per-declaration element words and stream-1 strides. For some
 * declarations only stream 0 is kept and the stride is zeroed. The public lookups map a format and
 * switch5 to a declaration, then to its words or stride. Declarations past DECL_COUNT fall back to
 * DECL_F0's words and a zero stride.
 */
#include "model/model_vertex_formats.h"

#include "render/commands/trans_buffers.h"

namespace mod {

namespace {

using L = VertexLayout;

void put(L& layout, L::Attribute a, u32 stream, u32 offset, u32 type)
{
    // Attributes never placed keep the layout's default stream; the table skips any with a
    // negative stream.
    layout.place[a] = {s8(stream), u8(offset), u8(type)};
}

// Stream 0 of formats 0, 4 and 5: a skinned vertex with one set of four influences.
void skinnedStream0(L& l)
{
    // Takes 16 bytes: a 4-short position (8), four index bytes at 8, four weight bytes at 12, then
    // the normal at 16. Callers continue from offset 20.
    put(l, L::POSITION, 0, 0, TRANS_VT_SHORT4N);
    put(l, L::BLEND_INDICES, 0, 8, TRANS_VT_UBYTE4);
    put(l, L::BLEND_WEIGHTS, 0, 12, TRANS_VT_UBYTE4N);
    put(l, L::NORMAL, 0, 16, TRANS_VT_UBYTE4N);
    l.quantised = true;
}

// Stream 0 of formats 2 and 3: a rigid vertex with a float position.
void rigidStream0(L& l)
{
    // The 12-byte float position pushes the normal to 12, so this stream-0 layout fills bytes 0 to
    // 28.
    put(l, L::POSITION, 0, 0, TRANS_VT_FLOAT3);
    put(l, L::NORMAL, 0, 12, TRANS_VT_UBYTE4N);
    put(l, L::TANGENT, 0, 16, TRANS_VT_UBYTE4N);
    put(l, L::TEXCOORD0, 0, 20, TRANS_VT_HALF2);
    put(l, L::TEXCOORD1, 0, 24, TRANS_VT_HALF2);
}

struct Semantic {
    u32 semantic, index;
};
// Indexed by attribute number, so the order must follow VertexLayout's attribute enumeration;
// entry a gives attribute a its shader semantic.
constexpr Semantic kSemantics[L::ATTRIBUTES] = {
    {TRANS_VS_POSITION, 0}, {TRANS_VS_BLEND_INDICES, 0}, {TRANS_VS_BLEND_WEIGHT, 0}, {TRANS_VS_TEXCOORD, 5},
    {TRANS_VS_TEXCOORD, 6}, {TRANS_VS_NORMAL, 0},        {TRANS_VS_TANGENT, 0},      {TRANS_VS_TEXCOORD, 0},
    {TRANS_VS_TEXCOORD, 1}, {TRANS_VS_TEXCOORD, 2},      {TRANS_VS_TEXCOORD, 3},     {TRANS_VS_COLOR, 0},
};

struct DeclarationTable {
    u32 words[DECL_COUNT][kMaxDeclarationWords] = {};
    u32 stride1[DECL_COUNT] = {};

    DeclarationTable()
    {
        struct Source {
            u32 format, switch5;
            bool stream0Only;
        };
        // Entry d must describe Declaration d. stream0Only entries drop stream-1 attributes and
        // report a zero stride.
        const Source sources[DECL_COUNT] = {{0, 0, false}, {1, 0, true}, {1, 0, false}, {2, 0, true}, {2, 0, false},
                                            {3, 0, false}, {3, 1, false}, {4, 0, true}, {4, 0, false}, {5, 0, false}};
        for (u32 d = 0; d < DECL_COUNT; ++d) {
            const L layout = vertexLayout(sources[d].format, sources[d].switch5);
            u32 n = 0;
            for (u32 a = 0; a < L::ATTRIBUTES; ++a) {
                const L::Place& p = layout.place[a];
                // Skips unplaced attributes and, for stream-0-only declarations, anything in
                // stream 1.
                if (p.stream < 0 || (sources[d].stream0Only && p.stream != 0))
                    continue;
                // Words are written in attribute order. Unused trailing words stay zero, and the
                // count must fit kMaxDeclarationWords.
                words[d][n++] = transVertexElement(u32(p.stream), p.offset, p.type, kSemantics[a].semantic,
                                                   kSemantics[a].index);
            }
            stride1[d] = sources[d].stream0Only ? 0 : layout.stream1Stride;
        }
    }
};

const DeclarationTable& table()
{
    // A function-local static, so the table is built once on first use.
    static const DeclarationTable t;
    return t;
}

} // namespace

VertexLayout vertexLayout(u32 format, u32 switch5)
{
    L l;
    // Unknown formats return the default layout with nothing placed.
    switch (format) {
    case 0:
    case 5:
        skinnedStream0(l);
        put(l, L::TANGENT, 0, 20, TRANS_VT_UBYTE4N);
        put(l, L::TEXCOORD0, 0, 24, TRANS_VT_HALF2);
        // Formats 0 and 5 share bytes 0 to 28 and differ only in the last 4 bytes: a second
        // texcoord or a colour.
        if (format == 0)
            put(l, L::TEXCOORD1, 0, 28, TRANS_VT_HALF2);
        else
            put(l, L::COLOR, 0, 28, TRANS_VT_COLOR);
        break;
    // Two influence sets fill stream 0 up to 32 bytes, so texcoord 1 and the tangent move to an
    // 8-byte stream 1.
    case 1:
        put(l, L::POSITION, 0, 0, TRANS_VT_SHORT4N);
        put(l, L::BLEND_INDICES, 0, 8, TRANS_VT_UBYTE4);
        put(l, L::BLEND_INDICES2, 0, 12, TRANS_VT_UBYTE4);
        put(l, L::BLEND_WEIGHTS, 0, 16, TRANS_VT_UBYTE4N);
        put(l, L::BLEND_WEIGHTS2, 0, 20, TRANS_VT_UBYTE4N);
        put(l, L::NORMAL, 0, 24, TRANS_VT_UBYTE4N);
        put(l, L::TEXCOORD0, 0, 28, TRANS_VT_HALF2);
        put(l, L::TEXCOORD1, 1, 0, TRANS_VT_HALF2);
        put(l, L::TANGENT, 1, 4, TRANS_VT_UBYTE4N);
        l.stream1Stride = 8;
        l.quantised = true;
        break;
    case 2:
        rigidStream0(l);
        put(l, L::TEXCOORD2, 0, 28, TRANS_VT_HALF2);
        put(l, L::TEXCOORD3, 1, 0, TRANS_VT_HALF2);
        l.stream1Stride = 4;
        break;
    case 3:
        rigidStream0(l);
        put(l, L::COLOR, 0, 28, TRANS_VT_COLOR);
        // switch5 matters only for format 3: a value of 1 adds texcoord 2 in a 4-byte stream 1.
        if (switch5 == 1) {
            put(l, L::TEXCOORD2, 1, 0, TRANS_VT_HALF2);
            l.stream1Stride = 4;
        }
        break;
    case 4:
        skinnedStream0(l);
        // Format 4 stores texcoord 0 as four unsigned bytes, and its tangent lives alone in stream
        // 1.
        put(l, L::TEXCOORD0, 0, 20, TRANS_VT_UBYTE4);
        put(l, L::TEXCOORD1, 0, 24, TRANS_VT_HALF2);
        put(l, L::TEXCOORD2, 0, 28, TRANS_VT_HALF2);
        put(l, L::TANGENT, 1, 0, TRANS_VT_UBYTE4N);
        l.stream1Stride = 4;
        break;
    default:
        break;
    }
    return l;
}

const u32* declarationWords(Declaration declaration)
{
    return table().words[declaration < DECL_COUNT ? declaration : DECL_F0];
}

u32 stream1Stride(Declaration declaration) { return declaration < DECL_COUNT ? table().stride1[declaration] : 0; }

Declaration depthDeclaration(u32 format)
{
    switch (format) {
    case 1: return DECL_F1_DEPTH;
    case 2:
    case 3: return DECL_F2_DEPTH; // format 3 reads its colour as format 2's texcoord 2
    case 4: return DECL_F4_DEPTH;
    default: return DECL_F0;     // formats 0 and 5 (read as 0)
    }
}

Declaration materialDeclaration(u32 format, u32 switch5)
{
    switch (format) {
    case 1: return DECL_F1;
    case 2: return DECL_F2;
    // Only a switch5 of 1 selects the stream-1 declaration; any other value gives plain DECL_F3.
    case 3: return switch5 == 1 ? DECL_F3_STREAM1 : DECL_F3;
    case 4: return DECL_F4;
    case 5: return DECL_F5;
    default: return DECL_F0;
    }
}

} // namespace mod
