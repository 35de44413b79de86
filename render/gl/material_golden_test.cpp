// A textured, lit surface the way the program draws one: a unit applies a standard material
// (its technique from the built shader archive) into its recorder, the frame is sorted and
// replayed on the rendering thread, copied to the back buffer and presented on llvmpipe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "foundation/memory_stream.h"
#include "render/built_shaders_testing.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/materials/material_standard.h"
#include "render/render_system.h"
#include "render/textures/texture_resource.h"
#include "render/textures/texture_testing.h"
#include "render/commands/trans_buffers.h"
#include "render/trans_draw_context.h"
#include "render/trans_material_sink.h"
#include "scene/unit_system.h"
#include "tools/texture_writer.h"

namespace {

// A value for a parameter of whatever kind the shader system registered it with.
void setParameter(cTrans& trans, const char* name, const f32* vectors, u32 count)
{
    const s32 slot = sShader::sInstance->parameterSlot(name);
    ASSERT_GE(slot, 0) << name;
    if (sShader::sInstance->parameter(u32(slot)).mType == ShaderParamType::FloatArray)
        trans.setFloatArray(u32(slot), vectors, count);
    else
        trans.setFloats(u32(slot), vectors, count);
}

// A camera at (0, 0, 3) looking down -z, and one point light up and to the right.
struct LitView : RenderViewports {
    bool active(u32 index) const override { return index == 0; }
    u32 scene(u32) const override { return 0; }
    u32 blankColor() const override { return 0xFF000000; }
    void setup(u32, cTrans& trans) override
    {
        const u32 width = sRender::sInstance->renderWidth(), height = sRender::sInstance->renderHeight();
        trans.setViewport({0, 0, width, height, 0.0f, 1.0f});
        if (trans.index() == 0) {
            trans.setPass(PASS_BEGIN);
            trans.recordTarget({});
            trans.recordClear(RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, 0xFF203040, 1.0f, 0);
        }
        // Rows of the column-vector matrices: the registers the shaders read.
        const f32 n = 0.1f, f = 100.0f, focal = 1.0f / std::tan(0.5f * 1.0471976f), aspect = f32(width) / f32(height);
        const f32 viewProj[16] = {focal / aspect, 0, 0, 0,                                //
                                  0, focal, 0, 0,                                          //
                                  0, 0, f / (n - f), f / (n - f) * -3.0f + n * f / (n - f), //
                                  0, 0, -1, 3};
        const f32 viewInverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1};
        const f32 ambient[4] = {0.15f, 0.15f, 0.2f, 1};
        const f32 lights[12] = {1.2f, 1.0f, 1.5f, 1, 1.0f, 0.95f, 0.8f, 1, 0.0f, 6.0f, 0, 0};
        const f32 specular[4] = {0.6f, 24.0f, 0.0f, 1.0f};
        setParameter(trans, "gLwViewProj", viewProj, 4);
        setParameter(trans, "gLwViewI", viewInverse, 4);
        setParameter(trans, "gLwAmbientColor", ambient, 1);
        setParameter(trans, "gLwLightParam", lights, 3);
        setParameter(trans, "gLwSpecularParam", specular, 1);
        trans.setBool(u32(sShader::sInstance->parameterSlot("gLwLightEnable0")), true);
    }
};

} // namespace

// A 2 x 2 quad facing the camera, tilted back, drawn with its material.
class tLitQuad : public cUnit {
    RK_CLASS(tLitQuad)

public:
    cMaterial* mpMaterial = nullptr;
    cTrans::VertexDecl* mpDeclaration = nullptr;

    void draw(cDrawContext& context) override
    {
        cTrans& trans = transOf(context);
        TransMaterialSink sink(trans, *sRender::sInstance, *sShader::sInstance);
        mpMaterial->setSortKey(sink, 0);
        mpMaterial->apply(sink);
        const f32 c = std::cos(0.5f), s = std::sin(0.5f); // about the x axis
        const f32 world[12] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0};
        setParameter(trans, "gLwWorld", world, 3);
        struct Vertex {
            f32 position[3], normal[3], uv[2];
        };
        const Vertex corners[4] = {{{-1, -1, 0}, {0, 0, 1}, {0, 1}},
                                   {{1, -1, 0}, {0, 0, 1}, {1, 1}},
                                   {{-1, 1, 0}, {0, 0, 1}, {0, 0}},
                                   {{1, 1, 0}, {0, 0, 1}, {1, 0}}};
        const u32 order[6] = {0, 1, 2, 2, 1, 3}; // counter-clockwise on screen: the front
        cTrans::Geometry geometry;
        geometry.declaration = mpDeclaration;
        auto* vertices = static_cast<Vertex*>(trans.allocVertices(6, sizeof(Vertex), &geometry.streams[0]));
        ASSERT_NE(vertices, nullptr);
        for (u32 i = 0; i < 6; ++i)
            vertices[i] = corners[order[i]];
        EXPECT_TRUE(trans.draw(geometry, RdPrimitive::TriangleList, 0, 2));
    }
};
RK_REGISTER_CLASS(tLitQuad, cUnit)

namespace {

// An 8 x 8 checker of warm white and brick red, four levels.
rTexture* checkerTexture()
{
    TextureImage image;
    image.width = image.height = 64;
    image.levels = 1;
    std::vector<u8> texels(64 * 64 * 4);
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) {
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

TEST(MaterialGolden, ATexturedLitSurfaceThroughTheWholePipeline)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.frameStep();
    BuiltShaders built;
    built.make();
    sRender* render = glrender::makeRenderSystem(320, 180);
    ASSERT_NE(render, nullptr);
    while (!render->startupStep()) {
    }
    LitView view;
    render->setViewports(&view);

    rTexture* texture = checkerTexture();
    ASSERT_NE(texture->deviceTexture(), nullptr);
    auto* material = new cMaterialStandard();
    ASSERT_TRUE(material->setTechniqueName("tLwMaterialStandard"));
    material->setBaseMap(texture);
    const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0),
                         transVertexElement(0, 12, TRANS_VT_FLOAT3, TRANS_VS_NORMAL, 0),
                         transVertexElement(0, 24, TRANS_VT_FLOAT2, TRANS_VS_TEXCOORD, 0), 0};
    cTrans::VertexDecl* declaration = cTrans::VertexDecl::create(render->elements(), words, 4);
    ASSERT_NE(declaration, nullptr);

    auto* units = new sUnit();
    auto* quad = new tLitQuad();
    quad->mpMaterial = material;
    quad->mpDeclaration = declaration;
    quad->setDrawable(true);
    quad->setTransFlag(true);
    quad->setTransView(1);
    quad->setTransMode(1);
    ASSERT_TRUE(units->addUnit(quad, 0));
    units->move();
    units->move();
    glrender::runFrames(*render, 3);
    EXPECT_EQ(render->mPassProfile[PASS_SOLID].mMesh, 1u);

    const GoldenImage image = glrender::presentedImage(*render);
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 180u);
    // The background is the viewport's clear; the quad's centre is lit and textured.
    const u8* corner = &image.rgba[0];
    EXPECT_NEAR(corner[0], 0x20, 1);
    EXPECT_NEAR(corner[2], 0x40, 1);
    const u8* centre = &image.rgba[(size_t(90) * 320 + 160) * 4];
    EXPECT_GT(int(centre[0]) + centre[1] + centre[2], 3 * 0x40);
    EXPECT_GOLDEN("material_lit_textured", image);

    // Textures go before the device they were made on, as the systems' order makes them go.
    delete units;
    material->release();
    built.resources->release(texture);
    built.reset();
    delete render;
}

} // namespace
