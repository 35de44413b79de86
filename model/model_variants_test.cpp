// The model unit's variants: the clip plane's move into clip space, and what each variant
// records (the draw-record stage on the null device).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/math_view.h"
#include "model/model_draw_testing.h"
#include "model/model_edge.h"
#include "model/model_plane_clip.h"
#include "model/model_sky.h"
#include "model/model_two_light.h"
#include "render/materials/material_standard.h"
#include "render/textures/texture_resource.h"

namespace {

// Copies m and replaces row 3 with (t, 1). In this row-vector convention that is the translation,
// and it overwrites rather than adds to the translation already in m.
RkMatrix44 translated(const RkMatrix44& m, const RkVec3& t)
{
    RkMatrix44 r = m;
    r.setRow(3, RkVec4(t, 1.0f));
    return r;
}

// A clip-space plane must give every point the same signed distance its world plane gives it,
// before the divide by w: dot(clip plane, (p, 1) x viewProjection) = normal . p - offset.
TEST(ModelVariants, ClipPlaneKeepsTheSameSideInClipSpace)
{
    // A non-uniform scale that also mirrors z, so the plane transform is checked against a
    // non-rigid matrix.
    RkMatrix44 scaled;
    scaled.m[0][0] = 2;
    scaled.m[1][1] = 0.5f;
    scaled.m[2][2] = -1;
    // A turn of 0.7 about y with translation (1, -2, 3) in the bottom row.
    RkMatrix44 turned = translated(rkQuatToMatrix(rkQuatAxisAngle({0, 1, 0}, 0.7f)), {1, -2, 3});
    struct Case {
        const char* name;
        RkMatrix44 viewProjection;
        RkVec3 normal;
        f32 offset;
    };
    // The perspective case still fits a linear check, because distances are compared before the
    // divide by w.
    const Case cases[] = {
        {"identity", RkMatrix44::identity(), {0, 1, 0}, 0.5f},
        {"moved and scaled", translated(scaled, {0, 0, 5}), {0, 1, 0}, 0.5f},
        {"turned and moved, a tilted plane", turned, {0.6f, 0.8f, 0}, -1},
        {"a perspective camera", turned * rkPerspectiveFov(60, 1.5f, 0.1f, 100), {0, 0.8f, 0.6f}, 0.25f},
    };
    // These four points are affinely independent: the offsets from the origin have determinant
    // -23. Matching the distance at all four therefore pins all four plane components, not just
    // the normal.
    const RkVec3 points[] = {{0, 0, 0}, {0, 1, 0}, {3, -4, 2}, {-1, 0.5f, 7}};
    for (const Case& c : cases) {
        f32 plane[4];
        ASSERT_TRUE(modelClipSpacePlane(c.normal, c.offset, c.viewProjection, plane)) << c.name;
        for (const RkVec3& p : points) {
            const RkVec4 point(p, 1.0f);
            f32 clipDistance = 0;
            // Computes the row vector (p,1) times viewProjection one clip component at a time,
            // then dots the result with the plane. In the identity case, p = (3,-4,2) must give -4
            // - 0.5 = -4.5.
            for (int i = 0; i < 4; ++i) {
                f32 clip = 0; // component i of point x viewProjection
                for (int j = 0; j < 4; ++j)
                    clip += point[j] * c.viewProjection.m[j][i];
                clipDistance += plane[i] * clip;
            }
            EXPECT_NEAR(clipDistance, rkDot(c.normal, p) - c.offset, 1e-4f) << c.name;
        }
    }
    f32 plane[4];
    // The zero matrix cannot be inverted, so the conversion must report failure instead of filling
    // the plane.
    EXPECT_FALSE(modelClipSpacePlane({0, 1, 0}, 0, RkMatrix44::zero(), plane)) << "no inverse";
}

} // namespace

namespace {

constexpr const char* kSinger = "model\\cast\\singer";
constexpr const char* kStandard = "tLwMaterialStandard";

using Strip = std::pair<u32, u32>; // first index, primitives

// Collapses draws to their (start, count) strips so comparisons ignore draw order. Duplicate
// strips merge, so callers check counts separately.
std::set<Strip> strips(const std::vector<ModelDraw>& draws)
{
    std::set<Strip> out;
    for (const ModelDraw& d : draws)
        out.insert({d.startIndex, d.primitiveCount});
    return out;
}

TEST(ModelVariants, APlaneClipModelDrawsEveryPassWithItsPlaneInClipSpace)
{
    ModelDrawStage stage;
    auto* unit = stage.add<uModelPlaneClip>(kSinger);
    ASSERT_NE(unit, nullptr);
    unit->mPlaneNormal = {0, 1, 0};
    unit->mPlaneOffset = 1.0f;
    // Without mEnableClip, no pass may carry a clip plane even though mPlaneNormal and
    // mPlaneOffset are set.
    const std::vector<ModelDraw> plain = stage.frame(1);
    ASSERT_FALSE(plain.empty());
    for (const ModelDraw& d : plain)
        EXPECT_FALSE(d.clipped) << d.technique << " without mEnableClip";

    unit->mEnableClip = true;
    const RkVec3 eye{0.5f, 1.2f, 3.5f};
    stage.look(eye, {0, 1, 0});
    // This must reproduce the camera that stage.look sets up (40 degree field of view, 4:3, near
    // 0.1, far 100). The expected plane is derived from it, so any mismatch fails every draw.
    const RkMatrix44 viewProjection = rkLookAt(eye, {0, 1, 0}, {0, 1, 0}) * rkPerspectiveFov(40, 4.0f / 3.0f, 0.1f, 100);
    f32 expected[4];
    ASSERT_TRUE(modelClipSpacePlane({0, 1, 0}, 1.0f, viewProjection, expected));
    // Scene kinds 1 and 4 must both carry the plane, so clipping is not limited to one pass.
    for (u32 kind : {1u, 4u}) {
        const std::vector<ModelDraw> draws = stage.frame(kind);
        ASSERT_FALSE(draws.empty()) << "scene kind " << kind;
        for (const ModelDraw& d : draws) {
            ASSERT_TRUE(d.clipped) << d.technique << ", scene kind " << kind;
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(d.plane[i], expected[i], 1e-4f) << d.technique << ", scene kind " << kind;
        }
    }
}

TEST(ModelVariants, TwoLightModelsHandEveryDrawnMaterialTheirBlendRate)
{
    ModelDrawStage stage;
    auto* unit = stage.add<uModel2Light>(kSinger);
    ASSERT_NE(unit, nullptr);
    // The rate is set once before the first frame builds the materials.
    unit->mBlendRate = 0.25f; // set before the first move builds the materials
    // The loop changes the rate between frames and ends at 0. Every frame must push the current
    // rate to every standard-material draw, not only the first build.
    for (f32 rate : {0.25f, 0.75f, 0.0f}) {
        unit->mBlendRate = rate;
        const std::vector<ModelDraw> draws = ModelDrawStage::only(stage.frame(1), kStandard);
        ASSERT_FALSE(draws.empty());
        for (const ModelDraw& d : draws) {
            ASSERT_GE(d.material, 0);
            EXPECT_EQ(unit->material(u32(d.material))->mLightMapBlendRate, rate) << "material " << d.material;
        }
    }
}

TEST(ModelVariants, EdgeModelsDrawTheirOutlineAfterTheirMaterials)
{
    ModelDrawStage stage;
    auto* unit = stage.add<uModelEdge>(kSinger);
    ASSERT_NE(unit, nullptr);
    stage.frame(1);
    const u32 firstGroup = unit->model()->primitives()[0].group;
    // The cull mode sits in a 3-bit field at DS_CULL_SHIFT; the check on the draw state masks
    // exactly those bits.
    const u32 cullBackFaces = u32(RdCull::CounterClockwise) << DS_CULL_SHIFT;
    const u32 alphaBlend = transBlendWord(RdBlend::SrcAlpha, RdBlendOp::Add, RdBlend::InvSrcAlpha, RdBlend::SrcAlpha,
                                          RdBlendOp::Add, RdBlend::InvSrcAlpha);
    struct Case {
        const char* name;
        u32 type;
        u32 src, dst;
        u32 parts;          // mEdgeParts
        bool drawn;
        u32 pass;
        u32 blend;
        bool depthWrite;
        f32 screen;         // gLwEdgeParam.y
    } cases[] = {
        {"no outline", uModelEdge::EDGE_NONE, 2, 1, ~0u, false, 0, 0, false, 0},
        {"world width, opaque", uModelEdge::EDGE_WORLD, 2, 1, ~0u, true, PASS_SOLID, BLEND_DEFAULT, true, 0},
        {"screen width", uModelEdge::EDGE_SCREEN, 2, 1, ~0u, true, PASS_SOLID, BLEND_DEFAULT, true, 1},
        {"alpha blended", uModelEdge::EDGE_WORLD, 5, 6, ~0u, true, PASS_TRANSPARENT, alphaBlend, false, 0},
        {"blend numbers out of range draw opaque", uModelEdge::EDGE_WORLD, 99, 0, ~0u, true, PASS_SOLID,
         BLEND_DEFAULT, true, 0},
        {"the first primitive's parts group off", uModelEdge::EDGE_WORLD, 2, 1, ~(1u << firstGroup), true, PASS_SOLID,
         BLEND_DEFAULT, true, 0},
        {"all parts off", uModelEdge::EDGE_WORLD, 2, 1, 0, false, 0, 0, false, 0},
        {"an unknown type draws none", 7, 2, 1, ~0u, false, 0, 0, false, 0},
    };
    unit->mEdgeWidth = 0.02f;
    unit->mEdgeColor = {0.5f, 0.25f, 1.0f, 0.75f};
    // The factor scales colour but not alpha: (0.5, 0.25, 1.0, 0.75) must arrive as (1.0, 0.5,
    // 2.0, 0.75).
    unit->mEdgeFactor = 2;
    for (const Case& c : cases) {
        unit->mEdgeType = c.type;
        unit->mSrcBlend = c.src;
        unit->mDstBlend = c.dst;
        unit->mEdgeParts = c.parts;
        const std::vector<ModelDraw> draws = stage.frame(1);
        const std::vector<ModelDraw> materials = ModelDrawStage::only(draws, kStandard);
        const std::vector<ModelDraw> edges = ModelDrawStage::only(draws, "tLwMaterialEdge");
        ASSERT_FALSE(materials.empty()) << c.name;
        // Even with no outline, the material draws must still appear; only the edge draws vanish.
        if (!c.drawn) {
            EXPECT_TRUE(edges.empty()) << c.name;
            continue;
        }
        // The outline follows the material drawing's strips, less the parts without one.
        std::set<Strip> expected;
        // Bit g of mEdgeParts enables parts group g. With ~(1 << firstGroup), every material draw
        // whose primitive is in that group loses its outline.
        for (const ModelDraw& d : materials)
            if (c.parts >> unit->model()->primitives()[u32(d.primitive)].group & 1)
                expected.insert({d.startIndex, d.primitiveCount});
        EXPECT_EQ(strips(edges), expected) << c.name;
        // The set comparison hides duplicate edge draws for one strip; this size check catches
        // them.
        EXPECT_EQ(edges.size(), expected.size()) << c.name;
        for (const ModelDraw& e : edges) {
            EXPECT_EQ(e.pass, c.pass) << c.name;
            EXPECT_EQ(e.blend, c.blend) << c.name;
            EXPECT_EQ(e.drawState & (7u << DS_CULL_SHIFT), cullBackFaces) << c.name;
            EXPECT_EQ(bool(e.drawState & DS_DEPTH_WRITE), c.depthWrite) << c.name;
            // Each edge draw is paired with the material draw on the same strip, whose variation
            // it must reuse.
            const auto same = std::find_if(materials.begin(), materials.end(),
                                           [&](const ModelDraw& m) { return m.startIndex == e.startIndex; });
            ASSERT_NE(same, materials.end());
            EXPECT_EQ(e.variation, same->variation) << c.name << ": the material's skinning";
            // x carries mEdgeWidth. y is 1 only for EDGE_SCREEN, per the cases.
            const RkVec4 param = e.float4("gLwEdgeParam");
            EXPECT_FLOAT_EQ(param.x, 0.02f) << c.name;
            EXPECT_FLOAT_EQ(param.y, c.screen) << c.name;
            const RkVec4 color = e.float4("gLwEdgeColor");
            EXPECT_FLOAT_EQ(color.x, 1.0f) << c.name;
            EXPECT_FLOAT_EQ(color.y, 0.5f) << c.name;
            EXPECT_FLOAT_EQ(color.z, 2.0f) << c.name;
            EXPECT_FLOAT_EQ(color.w, 0.75f) << c.name << ": alpha is not scaled";
        }
    }
}

TEST(ModelVariants, SkyModelsDrawTheirMaterialsWithTheSkyTechniqueAndTwoBaseMaps)
{
    ModelDrawStage stage;
    auto* sky = stage.add<uModelSky>("model\\stage\\arch");
    ASSERT_NE(sky, nullptr);
    // Both textures come from the stage's resources and are released at the end of the test.
    rTexture* maps[2] = {stage.built.resources->getIfPresent<rTexture>("model\\stage\\floor_main_BM"),
                         stage.built.resources->getIfPresent<rTexture>("model\\stage\\column_main_BM")};
    ASSERT_TRUE(maps[0] && maps[1] && maps[0]->deviceTexture() && maps[1]->deviceTexture());

    struct Case {
        const char* name;
        f32 lerp, expectedLerp;
        bool baseMaps;
    } cases[] = {
        {"the materials' own maps", 0.3f, 0.3f, false},
        {"the unit's maps", 0.6f, 0.6f, true},
        {"the mix is clamped", 1.5f, 1.0f, true},
    };
    for (const Case& c : cases) {
        sky->mLerp = c.lerp;
        sky->setBaseMap(0, c.baseMaps ? maps[0] : nullptr);
        sky->setBaseMap(1, c.baseMaps ? maps[1] : nullptr);
        const std::vector<ModelDraw> draws = stage.frame(1);
        // A sky unit must replace the standard technique entirely, not draw alongside it.
        EXPECT_TRUE(ModelDrawStage::only(draws, kStandard).empty()) << c.name;
        const std::vector<ModelDraw> skies = ModelDrawStage::only(draws, "tLwMaterialSky");
        ASSERT_FALSE(skies.empty()) << c.name;
        for (const ModelDraw& d : skies) {
            EXPECT_FLOAT_EQ(d.float4("gLwSkyLerp").x, c.expectedLerp) << c.name;
            const void* first = d.value("LwSamplerAlbedoMap").data;
            const void* second = d.value("LwSamplerSkyBaseMap").data;
            ASSERT_NE(first, nullptr) << c.name;
            // With unit maps set, the albedo sampler takes map 0 and the sky sampler takes map 1.
            // With none, albedo keeps the material's own base map and the sky sampler repeats it.
            if (c.baseMaps) {
                EXPECT_EQ(first, transDeviceTextureValue(maps[0]->deviceTexture())) << c.name;
                EXPECT_EQ(second, transDeviceTextureValue(maps[1]->deviceTexture())) << c.name;
            } else {
                const cMaterialStandard* m = sky->material(u32(d.material));
                ASSERT_NE(m, nullptr);
                if (m->baseMap()) {
                    EXPECT_EQ(first, transDeviceTextureValue(m->baseMap()->deviceTexture())) << c.name;
                }
                EXPECT_EQ(second, first) << c.name << ": the second map is the first";
            }
        }
    }
    // Releases the two textures looked up at the start.
    for (rTexture* t : maps)
        stage.built.resources->release(t);
}

} // namespace
