/*
 * Builds, hands out and frees the full-screen quad's vertex declaration and vertex buffer;
 * geometry is usable only after make succeeds.
 */
#include "render/render_screen_quad.h"

#include <cstring>

#include "render/shaders/screen_techniques.h"

bool RenderScreenQuad::make(TransElementRegistry& registry)
{
    // Releasing first lets make run again without leaving the old pair behind.
    release();
    const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT4, TRANS_VS_POSITION, 0),
                         transVertexElement(0, 16, TRANS_VT_FLOAT2, TRANS_VS_TEXCOORD, 0), 0};
    mDeclaration = cTrans::VertexDecl::create(registry, words, 3);
    ScreenVertex corners[4];
    rdScreenQuad(corners);
    mVertices = cTrans::VertexBuffer::create(registry, sizeof corners, cTrans::Element::FLAG_MANAGED);
    void* at = mVertices ? mVertices->lock(0, 0) : nullptr;
    // On any failure both are released, so ready() stays false rather than half made.
    if (!mDeclaration || !at) {
        release();
        return false;
    }
    std::memcpy(at, corners, sizeof corners);
    mVertices->unlock();
    return true;
}

void RenderScreenQuad::release()
{
    if (mDeclaration)
        mDeclaration->release();
    if (mVertices)
        mVertices->release();
    mDeclaration = nullptr;
    mVertices = nullptr;
}

cTrans::Geometry RenderScreenQuad::geometry() const
{
    cTrans::Geometry g;
    g.declaration = mDeclaration;
    g.streams[0] = {mVertices, 0, sizeof(ScreenVertex)};
    return g;
}
