// Cascade splits and the shadow maps' projections against values worked out by hand.
#include "model/shadow_projection.h"

#include <gtest/gtest.h>

#include "foundation/math_view.h"

namespace {

// A camera 96 units of near plane, whose view distance of 8192 is 4096 view units (depth scale
// 2): a range of 4000.
ShadowCascadeInput camera()
{
    ShadowCascadeInput in;
    in.viewDistance = 8192;
    in.depthScale = 2;
    in.nearPlane = 96;
    in.viewAxis = {0, 0, -1};
    in.maxReduction = 0.5f;
    in.slopeDepthBias = 2;
    return in;
}

TEST(ShadowCascades, SplitsOverlapByAFifthAndTheReductionCurveShortensTheRange)
{
    struct Case {
        const char* what;
        RkVec3 light;
        f32 maxReduction;
        bool curve; // the half-height line (0, 0)-(1, 0.5) instead of the identity
        f32 reduction, farPlane;
        f32 begin[3], end[3];
    };
    const f32 c30 = 0.8660254f;
    const Case cases[] = {
        // Across the view: |L . V| 0, nothing given up.
        {"across the view", {0, -1, 0}, 0.5f, false, 1.0f, 4096.0f,
         {96.0f, 96.0f + 0.8f * 4000.0f / 12.0f, 96.0f + 800.0f}, {96.0f + 4000.0f / 12.0f, 1096.0f, 4096.0f}},
        // Along it: the identity gives 1, half the range goes.
        {"along the view", {0, 0, -1}, 0.5f, false, 0.5f, 2096.0f,
         {96.0f, 96.0f + 0.8f * 2000.0f / 12.0f, 96.0f + 400.0f}, {96.0f + 2000.0f / 12.0f, 596.0f, 2096.0f}},
        // 60 degrees off it: |L . V| 0.5, the curve gives 0.25 of the full reduction.
        {"60 degrees, through the curve", {0, -c30, -0.5f}, 1.0f, true, 0.75f, 3096.0f,
         {96.0f, 96.0f + 0.8f * 250.0f, 96.0f + 600.0f}, {96.0f + 250.0f, 846.0f, 3096.0f}},
        // Everything given up is held at the smallest reduction.
        {"all of it", {0, 0, 1}, 1.0f, false, kShadowMinReduction, 96.0f + 200.0f,
         {96.0f, 96.0f + 0.8f * 200.0f / 12.0f, 96.0f + 40.0f}, {96.0f + 200.0f / 12.0f, 146.0f, 296.0f}},
    };
    RkHermiteCurve half{};
    half.points[1] = {1.0f, 0.5f};
    for (const Case& c : cases) {
        ShadowCascadeInput in = camera();
        in.lightDir = c.light;
        in.maxReduction = c.maxReduction;
        in.reductionCurve = c.curve ? &half : nullptr;
        ShadowCascades out;
        ASSERT_TRUE(rkShadowCascades(in, out, nullptr)) << c.what;
        EXPECT_FLOAT_EQ(out.range, 4000.0f) << c.what;
        EXPECT_NEAR(out.reduction, c.reduction, 1e-6f) << c.what;
        EXPECT_NEAR(out.farPlane, c.farPlane, 1e-3f) << c.what;
        for (u32 i = 0; i < 3; ++i) {
            EXPECT_NEAR(out.begin[i], c.begin[i], 1e-3f) << c.what << " cascade " << i;
            EXPECT_NEAR(out.end[i], c.end[i], 1e-3f) << c.what << " cascade " << i;
            EXPECT_EQ(out.split[i], out.end[i]);
        }
        EXPECT_NEAR(out.rangeGrad[0], 5.0f / c.farPlane, 1e-9f);
        EXPECT_EQ(out.rangeGrad[1], -4.0f);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(out.lightPos[a], c.light[a] * 2.0f / c.farPlane, 1e-9f) << c.what;
        EXPECT_EQ(out.lightPos[3], 0.0f);
    }
}

TEST(ShadowCascades, ThresholdsThatDoNotIncreaseOrNoRangeGiveNone)
{
    struct Case {
        f32 t0, t1, viewDistance, depthScale;
    };
    const Case cases[] = {
        {0.25f, 0.25f, 8192, 2}, {0.3f, 0.2f, 8192, 2}, {0.0f, 0.25f, 8192, 2}, {0.1f, 1.5f, 8192, 2},
        {NAN, 0.25f, 8192, 2},   {0.1f, 0.25f, 150, 2}, {0.1f, 0.25f, 8192, 0}, {0.1f, 0.25f, INFINITY, 2},
    };
    for (const Case& c : cases) {
        ShadowCascadeInput in = camera();
        in.threshold0 = c.t0;
        in.threshold1 = c.t1;
        in.viewDistance = c.viewDistance;
        in.depthScale = c.depthScale;
        ShadowCascades out;
        const char* why = nullptr;
        EXPECT_FALSE(rkShadowCascades(in, out, &why)) << c.t0 << " " << c.t1 << " " << c.viewDistance;
        EXPECT_NE(why, nullptr);
    }
    ShadowCascadeInput last = camera();
    last.threshold1 = 1.0f; // the middle cascade may reach the far plane
    ShadowCascades out;
    EXPECT_TRUE(rkShadowCascades(last, out, nullptr));
}

TEST(ShadowProjection, CameraNearPlaneAndViewAxis)
{
    EXPECT_NEAR(rkCameraNearPlane(rkPerspectiveFov(60, 1.5f, 0.5f, 300)), 0.5f, 1e-5f);
    const RkVec3 axis = rkCameraViewAxis(rkLookAt({1, 2, 3}, {1, 2, 13}, {0, 1, 0}));
    EXPECT_NEAR(axis.z, 1.0f, 1e-6f);
}

// Where a world point lands: clip x, y and depth.
RkVec3 project(const ShadowFit& f, const RkVec3& p) { return rkTransformCoord(p, f.viewProjection); }

TEST(ShadowProjection, ASliceIsFittedByItsBoundingSphere)
{
    // A camera at the origin looking down -z with a 90 degree view: the slice from depth 1 to 2
    // has corners (+-1, +-1, -1) and (+-2, +-2, -2), centre (0, 0, -1.5), radius sqrt(8.25).
    const RkMatrix44 view = rkLookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    const RkMatrix44 projection = rkPerspectiveFov(90, 1, 1, 100);
    const f32 r = std::sqrt(8.25f);
    const u32 mapSize = 1024;
    const f32 texel = 2.0f / mapSize; // in clip units
    const ShadowFit fit = rkFitShadowToSlice(view, projection, 1, 2, {0, -1, 0}, 0, mapSize);

    const RkVec3 centre = project(fit, {0, 0, -1.5f});
    EXPECT_NEAR(centre.x, 0.0f, texel);
    EXPECT_NEAR(centre.y, 0.0f, texel);
    EXPECT_NEAR(centre.z, 0.5f, 1e-5f);
    // Straight above the centre by the radius: depth 0; below it: 1.
    EXPECT_NEAR(project(fit, {0, r, -1.5f}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(project(fit, {0, -r, -1.5f}).z, 1.0f, 1e-5f);
    // Sideways by the radius: the map's edge, across one axis or the other.
    const RkVec3 side = project(fit, {r, 0, -1.5f});
    EXPECT_NEAR(std::max(std::fabs(side.x), std::fabs(side.y)), 1.0f, 2 * texel);
    EXPECT_NEAR(std::min(std::fabs(side.x), std::fabs(side.y)), 0.0f, 2 * texel);
    const RkVec3 ahead = project(fit, {0, 0, -1.5f - r});
    EXPECT_NEAR(std::max(std::fabs(ahead.x), std::fabs(ahead.y)), 1.0f, 2 * texel);

    // Room for casters towards the light: 10 units more of depth before the sphere.
    const ShadowFit back = rkFitShadowToSlice(view, projection, 1, 2, {0, -1, 0}, 10, mapSize);
    EXPECT_NEAR(project(back, {0, r, -1.5f}).z, 10.0f / (2 * r + 10.0f), 1e-5f);
    EXPECT_NEAR(project(back, {0, r + 10, -1.5f}).z, 0.0f, 1e-5f);
}

TEST(ShadowProjection, SpotAndCubeFaces)
{
    // A spot 10 above the origin looking down, 90 degrees wide, depth from 1 to 20:
    // at distance 10 the depth is 20 / 19 x (1 - 1 / 10).
    const ShadowFit spot = rkSpotShadowFit({0, 10, 0}, {0, -1, 0}, 90, 1, 20);
    const RkVec3 below = project(spot, {0, 0, 0});
    EXPECT_NEAR(below.x, 0.0f, 1e-5f);
    EXPECT_NEAR(below.y, 0.0f, 1e-5f);
    EXPECT_NEAR(below.z, 20.0f / 19.0f * 0.9f, 1e-5f);
    const RkVec3 edge = project(spot, {10, 0, 0});
    EXPECT_NEAR(std::max(std::fabs(edge.x), std::fabs(edge.y)), 1.0f, 1e-5f);
    // A cone of 0 stays a usable projection.
    EXPECT_TRUE(rkIsFinite(rkSpotShadowFit({0, 10, 0}, {0, 0, 0}, 0, 1, 20).viewProjection));

    // Each face shows what the device's cube lookup finds there, for the direction from the
    // light with z negated: face by the major axis, then (sc, tc) / |major| as its picture's
    // right and down.
    ShadowFit faces[6];
    const RkVec3 light{1, 1, 1};
    rkPointShadowFits(light, 0.5f, 50, faces);
    const RkVec3 directions[] = {{5, 1, -2}, {-5, -2, 1}, {2, 5, 1}, {1, -5, -3}, {-1, 2, 5}, {3, -1, -5}, {4, 0.5f, 0.5f}};
    for (const RkVec3& d : directions) {
        const RkVec3 l{d.x, d.y, -d.z};
        const RkVec3 a{std::fabs(l.x), std::fabs(l.y), std::fabs(l.z)};
        u32 face;
        f32 sc, tc, ma;
        if (a.x >= a.y && a.x >= a.z) {
            face = l.x > 0 ? 0 : 1, sc = l.x > 0 ? -l.z : l.z, tc = -l.y, ma = a.x;
        } else if (a.y >= a.z) {
            face = l.y > 0 ? 2 : 3, sc = l.x, tc = l.y > 0 ? l.z : -l.z, ma = a.y;
        } else {
            face = l.z > 0 ? 4 : 5, sc = l.z > 0 ? l.x : -l.x, tc = -l.y, ma = a.z;
        }
        const RkVec3 p = project(faces[face], light + d);
        SCOPED_TRACE(testing::Message() << "face " << face << " for " << d.x << " " << d.y << " " << d.z);
        EXPECT_NEAR(p.x, sc / ma, 1e-5f);
        EXPECT_NEAR(p.y, -tc / ma, 1e-5f);
        EXPECT_GT(p.z, 0.0f);
        EXPECT_LT(p.z, 1.0f);
    }
}

} // namespace
