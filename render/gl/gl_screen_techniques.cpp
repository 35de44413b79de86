/*
 * make first releases anything made before. It then builds the clear and copy techniques, which
 * share one vertex shader fed the half-pixel offset, a clamped linear sampler, a one-element
 * declaration and a managed buffer of four corners. If any element is missing, all of them are
 * released and make returns false. geometry hands the declaration and the buffer to a draw.
 */
#include "render/gl/gl_screen_techniques.h"

#include <cstring>

namespace {

// The quad's corners are (0..1, 0..1) with y down; the destination is the viewport.
const char* kQuadVertex = R"(
layout(location = 0) in vec4 inPosition;
out vec2 vUv;
void main()
{
    vUv = inPosition.xy + rdVC[0].xy;
    gl_Position = vec4(inPosition.x * 2.0 - 1.0, 1.0 - inPosition.y * 2.0, 0.5, 1.0);
}
)";

const char* kColorPixel = R"(
in vec2 vUv;
void main() { rdColor0 = rdPC[0]; }
)";

// Samples the source at the quad's coordinates, which the vertex shader has shifted by the
// half-pixel parameter.
const char* kCopyPixel = R"(
layout(binding = 0) uniform sampler2D source;
in vec2 vUv;
void main() { rdColor0 = texture(source, vUv); }
)";

TransShaderDesc vertexShader()
{
    TransShaderDesc desc;
    desc.stage = RdShaderStage::Vertex;
    desc.source = kQuadVertex;
    // The half-pixel parameter goes to float constant 0, which the vertex shader adds to its
    // texture coordinates.
    desc.groups[TRANS_BIND_FLOAT].push_back({GL_SCREEN_PARAM_HALF_PIXEL, 0, 0});
    return desc;
}

cTrans::Technique* technique(TransElementRegistry& registry, const TransShaderDesc& pixel)
{
    return cTrans::Technique::create(registry, {vertexShader()}, {pixel}, 1, 1, {0});
}

} // namespace

bool GlScreenTechniques::make(TransElementRegistry& registry)
{
    release();
    TransShaderDesc color;
    color.stage = RdShaderStage::Pixel;
    color.source = kColorPixel;
    color.groups[TRANS_BIND_FLOAT].push_back({GL_SCREEN_PARAM_COLOR, 0, 0});
    TransShaderDesc copyPixel;
    copyPixel.stage = RdShaderStage::Pixel;
    copyPixel.source = kCopyPixel;
    copyPixel.groups[TRANS_BIND_SAMPLER].push_back({GL_SCREEN_PARAM_SOURCE, 0, GL_SCREEN_SAMPLER_LINEAR});
    clear = technique(registry, color);
    copy = technique(registry, copyPixel);
    samplers[GL_SCREEN_SAMPLER_LINEAR] = transMakeSamplerState(RdTextureAddress::Clamp, RdTextureFilter::Linear,
                                                               RdTextureFilter::Linear, RdTextureFilter::None);

    // The list is one element word and then a 0 word, for a count of 2.
    const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT4, TRANS_VS_POSITION, 0), 0};
    declaration = cTrans::VertexDecl::create(registry, words, 2);
    // Corners are 16 bytes each, in the order top left, top right, bottom left, bottom right,
    // which makes a two-triangle strip.
    const f32 corners[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    quad = cTrans::VertexBuffer::create(registry, sizeof corners, cTrans::Element::FLAG_MANAGED);
    if (!clear || !copy || !declaration || !quad) {
        release();
        return false;
    }
    if (void* at = quad->lock(0, 0)) {
        std::memcpy(at, corners, sizeof corners);
        quad->unlock();
    }
    return true;
}

void GlScreenTechniques::release()
{
    // Each pointer is set to null after release, so calling release twice, or the destructor after
    // release, drops nothing twice.
    auto drop = [](auto*& element) {
        if (element)
            element->release();
        element = nullptr;
    };
    drop(clear);
    drop(copy);
    drop(declaration);
    drop(quad);
}

cTrans::Geometry GlScreenTechniques::geometry() const
{
    cTrans::Geometry g;
    g.declaration = declaration;
    // The stride is 16, one float4 corner per vertex.
    g.streams[0] = {quad, 0, 16};
    return g;
}
