/*
 * Builds the vertices and the size constant the screen techniques draw with.
 */
#include "render/shaders/screen_techniques.h"

const RdVertexElement kScreenVertexElements[2] = {
    {0, 0, RdDeclType::Float4, RdDeclUsage::Position, 0},
    {0, 16, RdDeclType::Float2, RdDeclUsage::TexCoord, 0},
};

void rdScreenQuad(ScreenVertex (&out)[4], f32 z)
{
    // Strip order is top-left, top-right, bottom-left, bottom-right; y is up, so the top edge gets
    // v = 0.
    out[0] = {{-1.0f, 1.0f, z, 1.0f}, {0.0f, 0.0f}};
    out[1] = {{1.0f, 1.0f, z, 1.0f}, {1.0f, 0.0f}};
    out[2] = {{-1.0f, -1.0f, z, 1.0f}, {0.0f, 1.0f}};
    out[3] = {{1.0f, -1.0f, z, 1.0f}, {1.0f, 1.0f}};
}

void rdScreenSize(u32 width, u32 height, f32 (&out)[4])
{
    out[0] = f32(width);
    out[1] = f32(height);
    // A zero size gives 0 rather than dividing by zero.
    out[2] = width ? 1.0f / f32(width) : 0.0f;
    out[3] = height ? 1.0f / f32(height) : 0.0f;
}
