// Distance fades, spot cones and reach tests, and the settings that would divide by zero or
// give NaN: each has a defined result, and no light hands the shaders a value that is not a
// number.
#include "model/light_falloff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "model/back_light.h"
#include "model/hemisphere_light.h"
#include "model/infinite_light.h"
#include "model/light_testing.h"
#include "model/point_light.h"
#include "model/spot_light.h"

namespace {

constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kInf = std::numeric_limits<f32>::infinity();

TEST(LightFalloff, RangesFadeLinearlyAndDegenerateOnesHaveAHardEdge)
{
    struct Case {
        f32 start, end, distance, fade;
    };
    const Case cases[] = {
        {1, 5, 0.5f, 1},    {1, 5, 3, 0.5f}, {1, 5, 5, 0},     {1, 5, 9, 0},
        {2, 2, 2, 1},       {2, 2, 2.01f, 0}, // end equal to start: a hard edge
        {3, 1, 2.99f, 1},   {3, 1, 3.01f, 0}, // end before start: the same
        {0, kInf, 1e30f, 1},                  // no end: no fading
        {kNaN, 4, 2, 0.5f}, {1, kNaN, 0.99f, 1}, {1, kNaN, 1.01f, 0},
        {1, 5, kNaN, 0},                      // a distance that is not a number reaches nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " at " << c.distance);
        const LightRange r = LightRange::make(c.start, c.end);
        EXPECT_TRUE(std::isfinite(r.start) && std::isfinite(r.inverse));
        EXPECT_NEAR(r.fade(c.distance), c.fade, 1e-6f);
    }
}

TEST(LightFalloff, ConesFadeInTheCosineAndASpreadOf0IsAHardEdge)
{
    struct Case {
        f32 cone, spread, degrees, factor;
    };
    const Case cases[] = {
        {60, 20, 0, 1},     {60, 20, 20, 1},     {60, 20, 25, 0.546816f}, {60, 20, 30.1f, 0},
        {60, 0, 29.9f, 1},  {60, 0, 30.1f, 0},   // spread 0
        {60, 90, 15, 0.745667f},                  // spread beyond the cone: the whole cone fades
        {0, 0, 0, 0},       {kNaN, 10, 0, 0},     // no cone lights nothing
        {400, kNaN, 179, 1},                      // everything but straight back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cone " << c.cone << ", spread " << c.spread << ", at " << c.degrees);
        const LightCone cone = LightCone::make(c.cone, c.spread);
        EXPECT_TRUE(std::isfinite(cone.cosOuter) && std::isfinite(cone.scale));
        EXPECT_NEAR(cone.factor(std::cos(c.degrees * kRkPi / 180.0f)), c.factor, 1e-4f);
    }
}

TEST(LightFalloff, DirectionsFallBackAndSpheresMeetCones)
{
    EXPECT_EQ(rkLightDirection({0, 0, 0}), (RkVec3{0, -1, 0}));
    EXPECT_EQ(rkLightDirection({kNaN, 1, 0}, {1, 0, 0}), (RkVec3{1, 0, 0}));
    EXPECT_EQ(rkLightDirection({0, 0, 2}), (RkVec3{0, 0, 1}));

    // A cone from the origin down -y with a half-angle of 45 degrees.
    struct Case {
        RkVec3 center;
        f32 radius, cosHalf;
        bool touches;
    };
    const f32 c45 = std::cos(kRkPi / 4);
    const Case cases[] = {
        {{0, -5, 0}, 0.1f, c45, true},      // on the axis
        {{3, -2, 0}, 0.1f, c45, false},     // outside, near the edge
        {{3, -2, 0}, 0.8f, c45, true},      // its sphere reaches over the edge (0.707 away)
        {{0, 3, 0}, 2.0f, c45, false},      // behind, the apex out of reach
        {{0, 1, 0}, 1.5f, c45, true},       // behind, the apex inside the sphere
        {{0, 5, 0}, 0.1f, -0.9f, false},    // a cone of 308 degrees still misses straight back
        {{5, 0, 0}, 0.1f, -0.1f, true},     // ...and holds a point beside its apex
    };
    for (const Case& c : cases)
        EXPECT_EQ(rkSphereTouchesCone(c.center, c.radius, {0, 0, 0}, {0, -1, 0}, c.cosHalf), c.touches)
            << c.center.x << ", " << c.center.y << " r " << c.radius;
}

// Every value the selection hands the shaders, finite.
void expectFinite(const LightSelection& s)
{
    for (const auto& r : s.perPixelParams)
        for (f32 v : r)
            EXPECT_TRUE(std::isfinite(v));
    for (const auto& r : s.simpleParams)
        for (f32 v : r)
            EXPECT_TRUE(std::isfinite(v));
    for (const auto& c : s.ambient.c)
        for (f32 v : c)
            EXPECT_TRUE(std::isfinite(v));
    f32 packed[7][4];
    s.ambient.packIrradiance(packed);
    for (const auto& r : packed)
        for (f32 v : r)
            EXPECT_TRUE(std::isfinite(v));
}

TEST(LightFalloff, DegenerateLightsGiveTheShadersNumbers)
{
    constexpr u8 kAll = uLight::ATTR_PER_PIXEL | uLight::ATTR_SIMPLE | uLight::ATTR_AMBIENT;
    struct Case {
        const char* what;
        std::function<uLight*(LightStage&)> make;
        u32 perPixel; // lights the selection hands over
    };
    auto spot = [](f32 cone, f32 spread, RkVec3 dir, RkVec3 pos = {0, 2, 0}) {
        return [=](LightStage& s) {
            auto* l = s.add<uSpotLight>();
            l->mCone = cone;
            l->mSpread = spread;
            l->mDir = dir;
            l->mPos = pos;
            return l;
        };
    };
    const Case cases[] = {
        {"spot, spread 0", spot(40, 0, {0, -1, 0}), 1},
        {"spot, spread equal to the cone", spot(40, 40, {0, -1, 0}), 1},
        {"spot, cone 0", spot(0, 0, {0, -1, 0}), 1},
        {"spot, zero-length direction", spot(40, 10, {0, 0, 0}), 1},
        {"spot at the model's centre", spot(40, 10, {0, -1, 0}, {0, 0, 0}), 1},
        {"spot aimed at its own place",
         [](LightStage& s) {
             auto* l = s.add<uSpotLight>();
             l->mTargetMode = uSpotLight::TARGET_POINT;
             l->mTargetPos = l->mPos = {0, 2, 0};
             return l;
         },
         1},
        {"point, end equal to start",
         [](LightStage& s) {
             auto* l = s.add<uPointLight>();
             l->mPos = {0, 2, 0};
             l->mStart = l->mEnd = 3;
             return l;
         },
         1},
        {"point at the model's centre", [](LightStage& s) { return s.add<uPointLight>(); }, 1},
        {"point, not a number",
         [](LightStage& s) {
             auto* l = s.add<uPointLight>();
             l->mPos = {kNaN, 0, 0};
             return l;
         },
         0},
        {"infinite, zero-length direction",
         [](LightStage& s) {
             auto* l = s.add<uInfiniteLight>();
             l->mDir = {0, 0, 0};
             l->mColor = {kNaN, 1, kInf, 1};
             return l;
         },
         1},
        {"hemisphere, zero-length direction",
         [](LightStage& s) {
             auto* l = s.add<uHemiSphereLight>();
             l->mDir = {0, 0, 0};
             return l;
         },
         0},
        {"back light, the model at the camera", [](LightStage& s) { return s.add<uBackLight>(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightStage stage;
        uLight* light = c.make(stage);
        light->mAttr = kAll | uLight::ATTR_REACH_TEST;
        stage.activate();
        LightSelection s;
        stage.lights.select({{0, 0, 0}, 1.0f, 0xFFFFFFFFu}, {}, {}, s);
        EXPECT_EQ(s.perPixelCount, c.perPixel);
        expectFinite(s);
        // The same with no sphere at all.
        stage.lights.select({{0, 0, 0}, 0.0f, 0xFFFFFFFFu}, {}, {}, s);
        expectFinite(s);
    }
}

} // namespace
