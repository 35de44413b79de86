// The camera builders against matrices worked out by hand, degenerate cameras included: every one
// must come out finite and still map its near and far planes to depths 0 and 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/math_view.h"

namespace {

constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kInf = std::numeric_limits<f32>::infinity();

RkMatrix44 rows(std::initializer_list<std::initializer_list<f32>> values)
{
    RkMatrix44 m = RkMatrix44::zero();
    int r = 0;
    for (auto row : values) {
        int c = 0;
        for (f32 v : row)
            m.m[r][c++] = v;
        ++r;
    }
    return m;
}

::testing::AssertionResult matrixNear(const RkMatrix44& expected, const RkMatrix44& actual, f32 relative)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const f32 e = expected.m[r][c], a = actual.m[r][c];
            if (!std::isfinite(a) || std::fabs(e - a) > relative * std::max(1.0f, std::fabs(e)))
                return ::testing::AssertionFailure() << "element " << r << c << ": expected " << e << ", got " << a;
        }
    return ::testing::AssertionSuccess();
}

TEST(MathView, LookAtMatricesMatchTheHandWorkedOnesEvenForDegenerateCameras)
{
    struct Case {
        const char* what;
        RkVec3 eye, target, up;
        RkMatrix44 view;
    };
    const Case cases[] = {
        {"down -z from +z", {0, 0, 5}, {0, 0, 0}, {0, 1, 0}, rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}})},
        {"down -x from +x", {3, 0, 0}, {0, 0, 0}, {0, 1, 0}, rows({{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -3, 1}})},
        {"an up vector of any length", {0, 0, 5}, {0, 0, 0}, {0, 7, 0}, rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}})},
        // Degenerate: the eye on its target looks down -z.
        {"eye on its target", {2, 2, 2}, {2, 2, 2}, {0, 1, 0}, rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-2, -2, -2, 1}})},
        // Degenerate: looking straight down along the up vector; -z becomes the screen's top.
        {"up along the view", {0, 5, 0}, {0, 0, 0}, {0, 1, 0}, rows({{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, -5, 1}})},
        {"up of no length", {0, 0, 5}, {0, 0, 0}, {0, 0, 0}, rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}})},
        {"up along the view, sideways", {0, 0, 5}, {0, 0, 0}, {0, 0, -2}, rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}})},
    };
    for (const Case& c : cases) {
        const RkMatrix44 view = rkLookAt(c.eye, c.target, c.up);
        EXPECT_TRUE(matrixNear(c.view, view, 1e-6f)) << c.what;
        // The frame and the view undo each other.
        EXPECT_TRUE(matrixNear(RkMatrix44::identity(), rkLookAtFrame(c.eye, c.target, c.up) * view, 1e-6f)) << c.what;
    }
}

TEST(MathView, ProjectionsMatchTheHandWorkedOnesAndDegenerateLensesStayDrawable)
{
    const f32 q = 101.0f / 100.0f;
    const f32 tiny = 1.0f / std::tan(0.005f * 0.017453292f); // 1 / tan(0.01 / 2 degrees)
    const f32 wide = std::tan(0.005f * 0.017453292f);        // 1 / tan(179.99 / 2 degrees)
    const f32 n0 = kRkMinNearPlane, q0 = 100.0f / (100.0f - n0);
    const f32 qFar = 10000.0f / (10000.0f - 10.0f);
    struct Case {
        const char* what;
        f32 fov, aspect, nearZ, farZ;
        bool horizontal;
        RkMatrix44 projection;
        f32 nearUsed, farUsed;
    };
    const Case cases[] = {
        {"90 degrees vertical, 2:1", 90, 2, 1, 101, false,
         rows({{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -q, -1}, {0, 0, -q, 0}}), 1, 101},
        {"90 degrees horizontal, 2:1", 90, 2, 1, 101, true,
         rows({{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, -q, -1}, {0, 0, -q, 0}}), 1, 101},
        {"a field of view of 0", 0, 1, 1, 101, false,
         rows({{tiny, 0, 0, 0}, {0, tiny, 0, 0}, {0, 0, -q, -1}, {0, 0, -q, 0}}), 1, 101},
        {"a field of view of 180", 180, 1, 1, 101, false,
         rows({{wide, 0, 0, 0}, {0, wide, 0, 0}, {0, 0, -q, -1}, {0, 0, -q, 0}}), 1, 101},
        {"a field of view that is not a number", kNaN, 1, 1, 101, false,
         rows({{1.7320508f, 0, 0, 0}, {0, 1.7320508f, 0, 0}, {0, 0, -q, -1}, {0, 0, -q, 0}}), 1, 101},
        {"the aspect of an empty region", 90, 0.0f / 1.0f, 1, 101, false,
         rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -q, -1}, {0, 0, -q, 0}}), 1, 101},
        {"an aspect that is not a number", 90, kNaN, 1, 101, false,
         rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -q, -1}, {0, 0, -q, 0}}), 1, 101},
        {"a near plane at 0", 90, 1, 0, 100, false,
         rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -q0, -1}, {0, 0, -q0 * n0, 0}}), n0, 100},
        {"the near plane beyond the far one", 90, 1, 10, 5, false,
         rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -qFar, -1}, {0, 0, -qFar * 10, 0}}), 10, 10000},
        {"the near plane on the far one", 90, 1, 10, 10, false,
         rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -qFar, -1}, {0, 0, -qFar * 10, 0}}), 10, 10000},
        {"an infinite far plane", 90, 1, 10, kInf, false,
         rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -qFar, -1}, {0, 0, -qFar * 10, 0}}), 10, 10000},
    };
    for (const Case& c : cases) {
        const RkMatrix44 p = rkPerspectiveFov(c.fov, c.aspect, c.nearZ, c.farZ, c.horizontal);
        EXPECT_TRUE(matrixNear(c.projection, p, 1e-5f)) << c.what;
        // Depth 0 on the near plane and 1 on the far one, as the device's depth range wants.
        EXPECT_NEAR(rkTransformCoord({0, 0, -c.nearUsed}, p).z, 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(rkTransformCoord({0, 0, -c.farUsed}, p).z, 1.0f, 1e-5f) << c.what;
    }
}

TEST(MathView, FrustumPlanesHoldWhatTheCameraSeesAndNothingElse)
{
    const RkMatrix44 viewProjection = rkLookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0}) * rkPerspectiveFov(90, 1, 1, 100);
    RkVec4 planes[6];
    rkFrustumPlanes(viewProjection, planes);
    auto inside = [&](const RkVec3& p) {
        for (const RkVec4& plane : planes)
            if (plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w < 0)
                return false;
        return true;
    };
    for (const RkVec4& plane : planes)
        EXPECT_NEAR(rkLength(plane.xyz()), 1.0f, 1e-5f);
    EXPECT_TRUE(inside({0, 0, 0}));
    EXPECT_TRUE(inside({3.9f, 0, 0}));   // 5 away at 90 degrees: the half-width there is 5
    EXPECT_FALSE(inside({5.1f, 0, 0}));  // right of the right plane
    EXPECT_FALSE(inside({0, -5.1f, 0})); // below the bottom plane
    EXPECT_FALSE(inside({0, 0, 4.5f}));  // nearer than the near plane
    EXPECT_FALSE(inside({0, 0, -96}));   // beyond the far plane
    EXPECT_FALSE(inside({0, 0, 6}));     // behind the camera
    // The left plane faces right: x = -5 at the target's depth is on it.
    EXPECT_NEAR(planes[0].x * -5 + planes[0].w, 0.0f, 1e-4f);
}

} // namespace
