/*
 * Sizes and indexes batched primitives: primVertexCount and primIndexCount give the vertices and
 * indices `count` primitives of a type take, and primWriteIndices writes them as u16 triangle or
 * line list indices offset by the batch's first vertex; unknown types give zero and write nothing.
 */
#include "render/prim_types.h"

u32 primVertexCount(u32 type, u32 count)
{
    // With no primitives there are no vertices, where a strip or fan formula would otherwise give
    // 2 and a line strip 1.
    if (count == 0)
        return 0;
    switch (type) {
    case PRIM_TRIANGLE_STRIP:
    case PRIM_TRIANGLE_FAN: return count + 2;
    case PRIM_LINE_LIST: return 2 * count;
    case PRIM_LINE_STRIP: return count + 1;
    case PRIM_QUAD: return 4 * count;
    default: return 0;
    }
}

u32 primIndexCount(u32 type, u32 count)
{
    switch (type) {
    case PRIM_TRIANGLE_STRIP:
    case PRIM_TRIANGLE_FAN: return 3 * count;
    case PRIM_LINE_LIST:
    case PRIM_LINE_STRIP: return 2 * count;
    case PRIM_QUAD: return 6 * count;
    default: return 0;
    }
}

bool primIsLines(u32 type) { return type == PRIM_LINE_LIST || type == PRIM_LINE_STRIP; }

void primWriteIndices(u32 type, u32 count, u32 first, u16* out)
{
    // Each index is `first` plus a local index cut to u16, so a batch's vertices must stay below
    // 65536.
    auto put = [&](u32 index) { *out++ = u16(first + index); };
    for (u32 i = 0; i < count; ++i) {
        switch (type) {
        case PRIM_TRIANGLE_STRIP:
            // Every other triangle of a strip turns the other way: swapping two corners keeps
            // the winding of the first.
            if (i & 1) {
                put(i + 1), put(i), put(i + 2);
            } else {
                put(i), put(i + 1), put(i + 2);
            }
            break;
        case PRIM_TRIANGLE_FAN: put(0), put(i + 1), put(i + 2); break;
        case PRIM_LINE_LIST: put(2 * i), put(2 * i + 1); break;
        case PRIM_LINE_STRIP: put(i), put(i + 1); break;
        case PRIM_QUAD:
            put(4 * i), put(4 * i + 1), put(4 * i + 2);
            // A quad at first 8 writes 8, 9, 10 and 10, 9, 11: its two triangles share the edge
            // 1-2.
            put(4 * i + 2), put(4 * i + 1), put(4 * i + 3);
            break;
        default: return;
        }
    }
}
