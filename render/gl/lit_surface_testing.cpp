/*
 * Provides the pieces of the lit-surface picture tests. LitSurface::make creates a checker
 * texture, a standard material and a vertex declaration. Each tLitQuad then draws with them: on
 * each draw it can set the lights, applies the material through a TransMaterialSink, sets a tilted
 * world matrix and records two triangles into its own recorder. LitSurfaceStage starts a frame,
 * builds the shaders and brings up a render system before making the surface, and it releases the
 * surface before the shaders and the render system. setLitParameter writes a value as a float
 * array or as plain floats, matching how the parameter was registered.
 */
#include "render/gl/lit_surface_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/built_shaders_testing.h"
#include "render/commands/trans_buffers.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/materials/material_standard.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/textures/texture_resource.h"
#include "render/textures/texture_testing.h"
#include "render/trans_draw_context.h"
#include "render/trans_material_sink.h"

RK_REGISTER_CLASS(tLitQuad, cUnit)

void setLitParameter(cTrans& trans, const char* name, const f32* vectors, u32 count)
{
    // If the lookup fails, ASSERT_GE returns from this function, so nothing is written to an
    // invalid slot.
    const s32 slot = sShader::sInstance->parameterSlot(name);
    ASSERT_GE(slot, 0) << name;
    if (sShader::sInstance->parameter(u32(slot)).mType == ShaderParamType::FloatArray)
        trans.setFloatArray(u32(slot), vectors, count);
    else
        trans.setFloats(u32(slot), vectors, count);
}

void setLitSurfaceLights(cTrans& trans)
{
    const f32 ambient[4] = {0.15f, 0.15f, 0.2f, 1};
    // Position and range start; colour and 1 / (end - start); no cone (model/light_selection.h).
    const f32 lights[16] = {1.2f, 1.0f, 1.5f, 0.0f, 1.0f, 0.95f, 0.8f, 1.0f / 6.0f, 0, -1, 0, -2, 1, 0, 0, 0};
    setLitParameter(trans, "gLwAmbientColor", ambient, 1);
    // The four float4 vectors are the 16 floats of `lights`.
    setLitParameter(trans, "gLwLightParam", lights, 4);
    trans.setBool(u32(sShader::sInstance->parameterSlot("gLwLightEnable0")), true);
}

void tLitQuad::draw(cDrawContext& context)
{
    cTrans& trans = transOf(context);
    // mLights is false by default, so only a quad with it set writes the lights into its own
    // recorder.
    if (mLights)
        setLitSurfaceLights(trans);
    TransMaterialSink sink(trans, *sRender::sInstance, *sShader::sInstance);
    mpMaterial->setSortKey(sink, 0);
    mpMaterial->apply(sink);
    const f32 c = std::cos(0.5f), s = std::sin(0.5f); // about the x axis
    // The three rows of a 3 x 4 matrix, rotating 0.5 rad about x with no translation; c is about
    // 0.878 and s about 0.479.
    const f32 world[12] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0};
    setLitParameter(trans, "gLwWorld", world, 3);
    // Normals packed as model vertices hold them: (v + 1) / 2 in unsigned bytes.
    struct Vertex {
        f32 position[3];
        u8 normal[4];
        f32 uv[2];
    };
    // {128, 128, 255} unpacks to about (0.004, 0.004, 1), a normal along +z. The field offsets 0,
    // 12 and 16 must match the declaration built in LitSurface::make.
    const Vertex corners[4] = {{{-1, -1, 0}, {128, 128, 255, 0}, {0, 1}},
                               {{1, -1, 0}, {128, 128, 255, 0}, {1, 1}},
                               {{-1, 1, 0}, {128, 128, 255, 0}, {0, 0}},
                               {{1, 1, 0}, {128, 128, 255, 0}, {1, 0}}};
    // Without an index buffer, the four corners are expanded into six triangle-list vertices.
    const u32 order[6] = {0, 1, 2, 2, 1, 3}; // counter-clockwise on screen: the front
    cTrans::Geometry geometry;
    geometry.declaration = mpDeclaration;
    auto* vertices = static_cast<Vertex*>(trans.allocVertices(6, sizeof(Vertex), &geometry.streams[0]));
    ASSERT_NE(vertices, nullptr);
    for (u32 i = 0; i < 6; ++i)
        vertices[i] = corners[order[i]];
    // Two primitives starting at vertex 0.
    EXPECT_TRUE(trans.draw(geometry, RdPrimitive::TriangleList, 0, 2));
}

namespace {

// An 8 x 8 checker of warm white and brick red.
rTexture* checkerTexture()
{
    TextureImage image;
    image.width = image.height = 64;
    image.levels = 1;
    std::vector<u8> texels(64 * 64 * 4);
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) {
            // Cells are 8 texels wide, so 64 texels give 8 x 8 cells. A cell is light when the
            // parities of its column and row differ: x = 8, y = 0 gives 1 ^ 0 = 1.
            const bool light = ((x / 8) ^ (y / 8)) & 1;
            u8* p = &texels[(y * 64 + x) * 4]; // B, G, R, A
            p[0] = light ? 0xE0 : 0x30;
            p[1] = light ? 0xF0 : 0x40;
            p[2] = light ? 0xF8 : 0xB0;
            p[3] = 0xFF;
        }
    image.data.push_back(texels);
    return textest::loadedTexture(image);
}

} // namespace

void LitSurface::make(sRender& render)
{
    texture = checkerTexture();
    EXPECT_NE(texture->deviceTexture(), nullptr);
    auto* standard = new cMaterialStandard();
    EXPECT_TRUE(standard->setTechniqueName("tLwMaterialStandard"));
    standard->setBaseMap(texture);
    // A soft highlight at full strength whatever the angle.
    standard->mSpecularFactor = 0.6f;
    standard->mSpecularPow = 24.0f;
    standard->mFresnelFactor = 0.0f;
    standard->mFresnelBias = 1.0f;
    material = standard;
    // Each word describes one element (stream, byte offset, type, semantic). The trailing 0 ends
    // the list and is counted in the 4 passed below.
    const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0),
                         transVertexElement(0, 12, TRANS_VT_UBYTE4N, TRANS_VS_NORMAL, 0),
                         transVertexElement(0, 16, TRANS_VT_FLOAT2, TRANS_VS_TEXCOORD, 0), 0};
    declaration = cTrans::VertexDecl::create(render.elements(), words, 4);
    EXPECT_NE(declaration, nullptr);
}

tLitQuad* LitSurface::quad() const
{
    // Each call creates a new unit that shares this surface's material and declaration.
    auto* quad = new tLitQuad();
    quad->mpMaterial = material;
    quad->mpDeclaration = declaration;
    quad->setDrawable(true);
    quad->setTransFlag(true);
    // 0x0F is the mask the header describes as scenes 0 to 3.
    quad->setTransView(0x0F);
    quad->setTransMode(1);
    return quad;
}

void LitSurface::release(BuiltShaders& built)
{
    if (material)
        material->release();
    if (texture)
        built.resources->release(texture);
    // Nulling makes a second call do nothing. The declaration is not released here.
    material = nullptr;
    texture = nullptr;
}

bool LitSurfaceStage::make(u32 width, u32 height)
{
    main.frameStep();
    built.make();
    render = glrender::makeStartedRenderSystem(width, height);
    // On failure the surface is never made; its null members make the destructor's release do
    // nothing, and deleting a null render is harmless.
    if (!render)
        return false;
    // The surface is made last because it needs the render system's device.
    surface.make(*render);
    return true;
}

LitSurfaceStage::~LitSurfaceStage()
{
    // Textures go before the device they were made on, as the systems' order makes them go.
    surface.release(built);
    // The shaders are reset after the surface and before the render system is deleted.
    built.reset();
    delete render;
}
