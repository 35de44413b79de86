/*
 * Builds and runs the HDR test scene. HdrStage::make starts a render system at the given size and
 * HDR mode, then adds a free camera and, unless the scene is Empty, a tHdrSet whose build fills
 * mBoxes. Each pass of HdrStage::frames runs begin, unit moves, camera, render move and end.
 * tHdrSet::move shifts each box by its velocity and first saves its old placement. tHdrSet::draw
 * copies one shared 36-corner cube for every box, places each copy with that box's world matrix,
 * and adds depth and velocity draws when the scene image holds them.
 */
#include "filter/hdr_scene_testing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/commands/trans_buffers.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/materials/material_standard.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/trans_draw_context.h"
#include "render/trans_material_sink.h"

RK_REGISTER_CLASS(tHdrSet, cUnit)

namespace {

// Normals packed as model vertices hold them: (v + 1) / 2 in unsigned bytes.
struct Vertex {
    f32 position[3];
    // The byte offsets 0, 12 and 16 of these fields must match the vertex elements declared in
    // HdrStage::make.
    u8 normal[4];
    f32 uv[2];
};

// The 36 corners of a unit cube's 12 triangles, front faces counter-clockwise on screen.
void cube(Vertex (&out)[36])
{
    // Six faces of two triangles each give the 36 corners.
    static const f32 n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    u32 v = 0;
    for (const auto& normal : n) {
        // Two axes across the face, so that u x w = normal.
        f32 u[3], w[3];
        // For normal (1,0,0), u = (0,0,-1) and w = (0,1,0), and u x w = (1,0,0), so the corner
        // order below winds counter-clockwise when seen from outside.
        if (normal[0] != 0) {
            const f32 s = normal[0];
            u[0] = 0, u[1] = 0, u[2] = -s, w[0] = 0, w[1] = 1, w[2] = 0;
        } else if (normal[1] != 0) {
            const f32 s = normal[1];
            u[0] = 1, u[1] = 0, u[2] = 0, w[0] = 0, w[1] = 0, w[2] = -s;
        } else {
            const f32 s = normal[2];
            u[0] = s, u[1] = 0, u[2] = 0, w[0] = 0, w[1] = 1, w[2] = 0;
        }
        auto corner = [&](f32 a, f32 b) {
            Vertex& x = out[v++];
            for (u32 i = 0; i < 3; ++i) {
                // a and b are ±1, so each corner sits at ±0.5 on every axis: a unit cube centred
                // on the origin. With normal (0,0,1), a = -1 and b = -1 give (-0.5, -0.5, 0.5).
                x.position[i] = 0.5f * (normal[i] + a * u[i] + b * w[i]);
                // -1 packs to 0, 0 to 128 (127.5 rounded), and 1 to 255.
                x.normal[i] = u8(std::lround(normal[i] * 127.5f + 127.5f));
            }
            x.normal[3] = 0;
            x.uv[0] = (a + 1) * 0.5f;
            // b = -1 gives v = 1, so v runs down the face while w runs up.
            x.uv[1] = (1 - b) * 0.5f;
        };
        // Two triangles share the diagonal from (1,-1) to (-1,1).
        corner(-1, -1), corner(1, -1), corner(-1, 1);
        corner(-1, 1), corner(1, -1), corner(1, 1);
    }
}

void setParameter(cTrans& trans, const char* name, const f32* vectors, u32 count)
{
    const s32 slot = sShader::sInstance->parameterSlot(name);
    // A parameter the shader lacks is left unset without error.
    if (slot < 0)
        return;
    // count is in vectors of four floats: 16 light floats go as 4 and 28 harmonic floats as 7.
    if (sShader::sInstance->parameter(u32(slot)).mType == ShaderParamType::FloatArray)
        trans.setFloatArray(u32(slot), vectors, count);
    else
        trans.setFloats(u32(slot), vectors, count);
}

void worldRegisters(const RkMatrix44& m, f32 (&out)[12])
{
    f32 all[16];
    // Only the first three of the four register vectors are kept; the world parameters are set
    // with a count of 3.
    transMatrixRegisters(m, all);
    std::copy(all, all + 12, out);
}

RkMatrix44 placement(const tHdrSet::Box& b)
{
    RkMatrix44 m;
    // A yaw turn about y, with each axis row scaled by the box's size and the translation in the
    // fourth row. With yaw 0 the matrix is just the diagonal of the size.
    const f32 c = std::cos(b.yaw), s = std::sin(b.yaw);
    m.m[0][0] = c * b.size.x, m.m[0][2] = -s * b.size.x;
    m.m[1][1] = b.size.y;
    m.m[2][0] = s * b.size.z, m.m[2][2] = c * b.size.z;
    m.m[3][0] = b.centre.x, m.m[3][1] = b.centre.y, m.m[3][2] = b.centre.z;
    return m;
}

} // namespace

tHdrSet::~tHdrSet()
{
    // Releases the materials that build created; a box without one is passed over.
    for (Box& b : mBoxes)
        if (b.material)
            b.material->release();
}

void tHdrSet::build(cTrans::VertexDecl* declaration, bool moving)
{
    // Kept, not owned: HdrStage releases the declaration.
    mpDeclaration = declaration;
    auto add = [&](RkVec3 centre, RkVec3 size, RkVec3 color, RkVec3 glow, f32 yaw = 0.0f) -> Box& {
        Box b;
        b.centre = centre, b.size = size, b.color = color, b.glow = glow, b.yaw = yaw;
        // previous starts equal to world, so a box shows no motion until it first moves.
        b.world = b.previous = placement(b);
        auto* m = new cMaterialStandard();
        EXPECT_TRUE(m->setTechniqueName("tLwMaterialStandard"));
        m->mBaseMapFactor = {color.x, color.y, color.z, 1.0f};
        // A soft highlight at full strength whatever the angle.
        m->mSpecularFactor = 0.4f;
        m->mSpecularPow = 20.0f;
        m->mFresnelFactor = 0.0f;
        m->mFresnelBias = 1.0f;
        b.material = m;
        mBoxes.push_back(b);
        // The reference is good only until the next push_back, so the moving box sets its velocity
        // before anything else is added.
        return mBoxes.back();
    };
    const RkVec3 none{0, 0, 0};
    add({0, -0.55f, -4}, {16, 0.1f, 16}, {0.16f, 0.17f, 0.2f}, none);        // floor
    add({0, 2.0f, -9}, {16, 5.0f, 0.2f}, {0.12f, 0.12f, 0.14f}, none);       // back wall
    add({-3.2f, 0.9f, -6}, {0.5f, 3.0f, 0.5f}, {0.22f, 0.2f, 0.18f}, none);  // pillars
    add({3.0f, 0.9f, -7}, {0.5f, 3.0f, 0.5f}, {0.22f, 0.2f, 0.18f}, none);
    add({0.8f, -0.1f, -3.2f}, {0.8f, 0.8f, 0.8f}, {0.55f, 0.5f, 0.45f}, none, 0.6f); // a crate in focus
    add({-1.6f, 0.6f, -5}, {0.35f, 0.35f, 0.35f}, {1, 1, 1}, {14, 9, 4});          // warm lamp
    add({1.9f, 1.6f, -8.7f}, {2.6f, 0.08f, 0.08f}, {1, 1, 1}, {2, 9, 12});         // cyan strip
    add({-0.2f, 2.4f, -7.5f}, {0.1f, 0.1f, 0.1f}, {1, 1, 1}, {60, 60, 60});        // white point light
    add({2.4f, -0.3f, -1.6f}, {0.18f, 0.12f, 0.05f}, {1, 1, 1}, {12, 1.2f, 0.6f}); // red tail light, near
    if (moving) {
        // Above the lamp and the crate, in front of the dark wall, so its blur shows clearly.
        Box& b = add({-3.4f, 1.4f, -4.5f}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.85f, 0.8f}, {1.6f, 1.1f, 0.6f}, 0.4f);
        // 0.55 world units along x on every frame.
        b.velocity = {0.55f, 0, 0};
    }
}

void tHdrSet::move()
{
    if (mPaused)
        return;
    for (Box& b : mBoxes) {
        // The old world matrix has to be saved before centre changes, or the velocity image would
        // see no motion.
        b.previous = b.world;
        b.centre = b.centre + b.velocity;
        b.world = placement(b);
    }
}

void tHdrSet::draw(cDrawContext& context)
{
    cTrans& trans = transOf(context);
    const RenderSceneImage* image = sceneImageOf(context);
    sShader& shaders = *sShader::sInstance;
    sRender& render = *sRender::sInstance;
    static Vertex corners[36];
    // The cube is built on the first draw and then shared by every set and every frame.
    static bool made = false;
    if (!made) {
        cube(corners);
        made = true;
    }
    cTrans::Geometry geometry;
    geometry.declaration = mpDeclaration;
    // A single allocation holds one cube per box, and box i starts at vertex i * 36.
    auto* vertices = static_cast<Vertex*>(trans.allocVertices(36 * u32(mBoxes.size()), sizeof(Vertex), &geometry.streams[0]));
    // If this fails, the assertion returns from draw before anything is drawn.
    ASSERT_NE(vertices, nullptr);
    for (size_t i = 0; i < mBoxes.size(); ++i)
        std::copy(corners, corners + 36, vertices + i * 36);

    // A dim key light up and to the left, and a little cold ambient: a dark set.
    const f32 ambient[4] = {0.02f, 0.022f, 0.03f, 1};
    // A point light (no cone) full at its position, gone 11 units away; no ambient harmonics.
    const f32 lights[16] = {-1.2f, 2.4f, -1.6f, 0.0f, 0.5f, 0.45f, 0.38f, 1.0f / 11.0f,
                            0.0f, 0.0f, 0.0f, -2.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    const f32 harmonics[28] = {};
    setParameter(trans, "gLwLightParam", lights, 4);
    setParameter(trans, "gLwSHc", harmonics, 7);
    // Turns on light 0, which is the point light above.
    trans.setBool(u32(shaders.parameterSlot("gLwLightEnable0")), true);

    for (size_t i = 0; i < mBoxes.size(); ++i) {
        const Box& b = mBoxes[i];
        f32 world[12], previous[12];
        worldRegisters(b.world, world);
        worldRegisters(b.previous, previous);
        // Each draw starts at the box's first vertex and covers its 12 triangles.
        const u32 first = u32(i) * 36;
        // The scene images a filter asked for.
        if (image && (image->drawn & SCENE_IMAGE_DEPTH)) {
            trans.setPass(PASS_ZTEXTURE);
            trans.setPriority(1);
            trans.setDrawState(DS_DEFAULT);
            trans.setBlend(BLEND_DEFAULT);
            trans.setTechnique(render.technique(shaders.findTechnique("tLwMaterialDepthImage")), 0, 0);
            setParameter(trans, "gLwWorld", world, 3);
            trans.draw(geometry, RdPrimitive::TriangleList, first, 12);
        }
        if (image && (image->drawn & SCENE_IMAGE_VELOCITY)) {
            trans.setPass(PASS_ZTEXTURE);
            trans.setPriority(RenderSceneImage::kVelocityPriority + 1);
            trans.setDrawState(DS_DEFAULT);
            trans.setBlend(BLEND_DEFAULT);
            trans.setTechnique(render.technique(shaders.findTechnique("tLwMaterialVelocity")), 0, 0);
            setParameter(trans, "gLwWorld", world, 3);
            // The velocity draw needs both matrices, so the motion from move reaches the image.
            setParameter(trans, "gLwPrevWorld", previous, 3);
            trans.draw(geometry, RdPrimitive::TriangleList, first, 12);
        }
        TransMaterialSink sink(trans, render, shaders);
        b.material->setSortKey(sink, 0);
        b.material->apply(sink);
        // Emitters glow through the ambient term. The white point light gets 0.02 + 60 in red, far
        // past 1, which gives the HDR range.
        const f32 glow[4] = {ambient[0] + b.glow.x, ambient[1] + b.glow.y, ambient[2] + b.glow.z, 1};
        // Set after the material's apply, so these values are the ones in place for the draw.
        setParameter(trans, "gLwAmbientColor", glow, 1);
        setParameter(trans, "gLwWorld", world, 3);
        trans.draw(geometry, RdPrimitive::TriangleList, first, 12);
    }
}

namespace {

// Takes the render system's "HDR" item, to choose the mode.
struct HdrItems : RenderItemCatalogue {
    RenderItem hdr{};
    void addItem(const RenderItem& item) override
    {
        // Only the item keyed "HDR" is kept; if none exists, hdr keeps its empty value and its set
        // stays null.
        if (std::string(item.key) == "HDR")
            hdr = item;
    }
};

} // namespace

bool HdrStage::make(u32 width, u32 height, u32 hdrMode, HdrScene scene)
{
    main.frameStep();
    built.make();
    HdrItems items;
    render = glrender::makeStartedRenderSystem(width, height, &items);
    if (!render)
        return false;
    // Without an HDR item the mode is never set, and the check below reports the difference.
    if (items.hdr.set) {
        const s32 mode = s32(hdrMode);
        items.hdr.set(items.hdr.owner, &mode);
        glrender::runFrames(*render, 1); // the reset path makes the targets in the new mode
    }
    EXPECT_EQ(render->hdrMode(), hdrMode);
    units = std::make_unique<sUnit>();
    cameras = std::make_unique<sCamera>();
    // The offsets 0, 12 and 16 match Vertex, and the closing zero is part of the four words passed
    // on.
    const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0),
                         transVertexElement(0, 12, TRANS_VT_UBYTE4N, TRANS_VS_NORMAL, 0),
                         transVertexElement(0, 16, TRANS_VT_FLOAT2, TRANS_VS_TEXCOORD, 0), 0};
    declaration = cTrans::VertexDecl::create(render->elements(), words, 4);
    camera = new uFreeCamera();
    // Slightly above and in front of the origin, looking down -z into the set.
    camera->mCameraPos = {0.2f, 0.9f, 1.6f};
    camera->mTargetPos = {0.0f, 0.6f, -5.0f};
    camera->mFov = 55.0f;
    camera->mNearPlane = 0.1f;
    camera->mFarPlane = 40.0f;
    // The camera goes in at 1 and the set at 2; the filter tests add their filters at 4.
    EXPECT_TRUE(units->addUnit(camera, 1));
    if (scene != HdrScene::Empty) {
        set = new tHdrSet();
        set->build(declaration, scene == HdrScene::MovingSet);
        set->setDrawable(true);
        set->setTransFlag(true);
        set->setTransView(0x0F);
        set->setTransMode(1);
        EXPECT_TRUE(units->addUnit(set, 2));
    }
    sCamera::Viewport& v = cameras->viewport(0);
    v.mActive = true;
    v.mClearColor = 0xFF000000;
    v.setCamera(camera);
    return true;
}

void HdrStage::frames(u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        render->beginFrame();
        units->move();
        cameras->move();
        render->move();
        render->endFrame();
    }
}

HdrStage::~HdrStage()
{
    // Units are cleaned up while the render system and declaration still exist, because the set's
    // draws use both.
    if (units)
        units->cleanup();
    units.reset();
    cameras.reset();
    // The declaration is released after the units are gone, since the set held the pointer.
    if (declaration)
        declaration->release();
    built.reset();
    // The render system is deleted last, after everything that draws through it.
    delete render;
}
