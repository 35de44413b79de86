#pragma once
// The quad the render system draws the screen techniques with (render/screen_techniques.h): one
// ScreenVertex strip over the whole target, made once in the element registry.
#include "render/commands/trans_buffers.h"

class RenderScreenQuad {
public:
    RenderScreenQuad() = default;
    ~RenderScreenQuad() { release(); }
    RenderScreenQuad(const RenderScreenQuad&) = delete;
    RenderScreenQuad& operator=(const RenderScreenQuad&) = delete;

    // False when an element could not be made (a full list).
    bool make(TransElementRegistry& registry);
    void release();
    bool ready() const { return mDeclaration && mVertices; }
    // Drawn as a triangle strip of two triangles.
    cTrans::Geometry geometry() const;

private:
    cTrans::VertexDecl* mDeclaration = nullptr;
    cTrans::VertexBuffer* mVertices = nullptr;
};
