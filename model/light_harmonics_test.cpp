// The ambient term: each kind of light projected into the nine spherical-harmonics coefficients
// at a model, against values worked out by hand (pi * Y(d) for a light from direction d), and the
// diffuse response they give.
#include "model/light_harmonics.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "model/back_light.h"
#include "model/cube_map_lights.h"
#include "model/grid_env_light.h"
#include "model/grid_env_light_data.h"
#include "model/hemisphere_light.h"
#include "model/infinite_light.h"
#include "model/light_testing.h"
#include "model/point_light.h"
#include "model/spot_light.h"
#include "render/textures/texture_testing.h"

namespace {

using Coefficients = std::array<f32, 9>;

// pi * Y(d) for d = (0, 1, 0) and (0, 0, -1).
constexpr Coefficients kFromAbove = {0.886227f, 1.534990f, 0, 0, 0, 0, -0.990832f, 0, -1.716159f};
// pi * Y(d) for d = (0, 0, -1). Y1-1 and Y22 vanish there, and Y20 is 2 * kY20 because z*z is 1.
constexpr Coefficients kFromFront = {0.886227f, 0, -1.534990f, 0, 0, 0, 1.981664f, 0, 0};
// Only band 0, the average of any light over all directions, as for a light at the model's centre.
constexpr Coefficients kAround = {0.886227f, 0, 0, 0, 0, 0, 0, 0, 0};

Coefficients scaled(const Coefficients& c, f32 s)
{
    Coefficients out;
    for (u32 k = 0; k < 9; ++k)
        out[k] = c[k] * s;
    return out;
}

Coefficients add(const Coefficients& a, const Coefficients& b)
{
    Coefficients out;
    for (u32 k = 0; k < 9; ++k)
        out[k] = a[k] + b[k];
    return out;
}

// The tolerance grows with the expected magnitude, so large coefficients are compared relatively
// and small ones absolutely.
void expectCoefficients(const LightHarmonics& sh, const Coefficients& perUnit, const RkVec3& color)
{
    for (u32 k = 0; k < 9; ++k)
        for (u32 ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(sh.c[k][ch], perUnit[k] * color[int(ch)], 1e-5f * (1 + std::fabs(perUnit[k] * color[int(ch)]))) << "coefficient " << k << ", channel " << ch;
}

void expectColor(const RkVec3& actual, const RkVec3& expected)
{
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(actual[ch], expected[ch], 1e-5f) << "channel " << ch;
}

// The ambient term of a model of radius 1 at the origin, seen from (0, 0, 5), with one light.
LightHarmonics ambientOf(LightStage& stage)
{
    stage.activate();
    LightSelection s;
    LightView view;
    view.eye = {0, 0, 5};
    // Selects for a model at the origin with radius 1 and every light-group bit set, so group
    // filtering never rejects the light.
    stage.lights.select({{0, 0, 0}, 1.0f, 0xFFFFFFFFu}, view, {}, s);
    return s.ambient;
}

TEST(LightHarmonics, EachKindOfDirectLightProjectsAsWorkedOutByHand)
{
    struct Case {
        const char* what;
        std::function<uLight*(LightStage&)> make;
        Coefficients expected;
        RkVec3 color{1, 1, 1};
    };
    const RkVec3 warm{1.0f, 0.5f, 0.25f};
    const Case cases[] = {
        {"infinite, from above",
         [&](LightStage& s) {
             auto* l = s.add<uInfiniteLight>();
             l->mColor = {warm, 1};
             return l;
         },
         kFromAbove, warm},
        {"infinite, twice the diffuse factor, negated",
         [&](LightStage& s) {
             auto* l = s.add<uInfiniteLight>();
             l->mColor = {warm, 2};
             // ATTR_NEGATIVE with intensity 2 is expected to give -2 times the unit projection.
             l->mAttr |= uLight::ATTR_NEGATIVE;
             return l;
         },
         scaled(kFromAbove, -2), warm},
        {"point halfway through its fade",
         [](LightStage& s) {
             auto* l = s.add<uPointLight>();
             // Distance 3 lies halfway from mStart 1 to mEnd 5, hence the 0.5 scale expected.
             l->mPos = {0, 3, 0};
             l->mStart = 1;
             l->mEnd = 5;
             return l;
         },
         scaled(kFromAbove, 0.5f)},
        {"point at the model's centre: the same from every side",
         [](LightStage& s) { return s.add<uPointLight>(); }, kAround},
        {"point halfway inside the model: half its direction",
         [](LightStage& s) {
             auto* l = s.add<uPointLight>();
             // The expected value keeps the full band 0 and half of bands 1 and 2, matching
             // addDirectional's `directional` factor of 0.5.
             l->mPos = {0, 0.5f, 0};
             return l;
         },
         add(kAround, scaled({0, 1.534990f, 0, 0, 0, 0, -0.990832f, 0, -1.716159f}, 0.5f))},
        {"spot on its axis",
         [](LightStage& s) {
             auto* l = s.add<uSpotLight>();
             l->mPos = {0, 3, 0};
             l->mStart = 1;
             l->mEnd = 5;
             return l;
         },
         scaled(kFromAbove, 0.5f)},
        {"spot turned away",
         [](LightStage& s) {
             auto* l = s.add<uSpotLight>();
             l->mPos = {0, 3, 0};
             // mDir points along +y, away from the model below, so nothing is expected at all.
             l->mDir = {0, 1, 0};
             return l;
         },
         {}},
        {"back light, from behind the model as the camera sees it",
         [](LightStage& s) { return s.add<uBackLight>(); }, kFromFront},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightStage stage;
        // ATTR_AMBIENT is ORed on for every case so the light enters the ambient term, whatever
        // other roles it already has.
        c.make(stage)->mAttr |= uLight::ATTR_AMBIENT;
        expectCoefficients(ambientOf(stage), c.expected, c.color);
    }
}

TEST(LightHarmonics, AnInfiniteLightsResponseAndAShadowLightsDimming)
{
    LightStage stage;
    auto* light = stage.add<uInfiniteLight>();
    light->mAttr = uLight::ATTR_AMBIENT;
    // Facing the light: 1/4 + 1/2 + 5/16 of its colour; facing away: 1/4 - 1/2 + 5/16.
    const LightHarmonics sh = ambientOf(stage);
    // Facing the light, the response exceeds the colour by 1/16, because the nine-coefficient
    // cosine lobe overshoots.
    expectColor(sh.evaluate({0, 1, 0}), {1.0625f, 1.0625f, 1.0625f});
    expectColor(sh.evaluate({0, -1, 0}), {0.0625f, 0.0625f, 0.0625f});

    auto* shadow = stage.add<tFixedShadowLight>();
    // Bit 0 puts the shadow in channel 0. Group 3 has bits 0 and 1 set, so the light's dimming is
    // 1 - 0.25.
    shadow->mGroup = 1; // channel 0, which the light's group 3 selects
    shadow->mStrength = 0.25f;
    // The second selection sees both the light and the shadow, and the ambient term is scaled by
    // that 0.75 dimming.
    expectCoefficients(ambientOf(stage), scaled(kFromAbove, 0.75f), {1, 1, 1});
}

TEST(LightHarmonics, AHemisphereLightGivesItsSkyAboveAndItsGroundBelow)
{
    LightStage stage;
    auto* light = stage.add<uHemiSphereLight>();
    const RkVec3 sky{1.0f, 0.8f, 0.6f}, ground{0.2f, 0.2f, 0.1f};
    light->mColor = {sky, 1};
    light->mRevColor = {ground, 1};
    const LightHarmonics sh = ambientOf(stage);
    // sqrt(pi) (sky + ground) and sqrt(3 pi) / 2 (sky - ground) along y.
    for (int ch = 0; ch < 3; ++ch) {
        // Along up (0, 1, 0), c[0] and c[1] equal the zonal values exactly, because kRotate
        // cancels the basis constants there.
        EXPECT_NEAR(sh.c[0][ch], 1.772454f * (sky[ch] + ground[ch]), 1e-5f);
        EXPECT_NEAR(sh.c[1][ch], 1.534990f * (sky[ch] - ground[ch]), 1e-5f);
        for (u32 k = 2; k < 9; ++k)
            EXPECT_NEAR(sh.c[k][ch], 0.0f, 1e-6f) << k;
    }
    expectColor(sh.evaluate({0, 1, 0}), sky);
    expectColor(sh.evaluate({0, -1, 0}), ground);
    // On the horizon only band 0 remains, giving the plain average of sky and ground.
    expectColor(sh.evaluate({1, 0, 0}), (sky + ground) * 0.5f);
}

TEST(LightHarmonics, PackedRegistersGiveTheSameResponse)
{
    LightHarmonics sh;
    // A light and a hemisphere along unaligned directions make all nine coefficients nonzero, so
    // every packed register is exercised.
    sh.addDirectional(rkNormalize(RkVec3{1, 2, -0.5f}), {0.9f, 0.4f, 0.2f});
    sh.addSkyAndGround(rkNormalize(RkVec3{0.3f, 1, 0.1f}), {0.2f, 0.3f, 0.5f}, {0.1f, 0.05f, 0.02f});
    f32 r[7][4];
    sh.packIrradiance(r);
    for (const RkVec3 n : {RkVec3{0, 1, 0}, rkNormalize(RkVec3{1, -1, 1}), rkNormalize(RkVec3{-0.2f, 0.3f, -1})}) {
        // These products rebuild the packed response as the shader is described to: (x, y, z, 1)
        // against the first three registers, (xy, yz, zz, zx) against the next three.
        const f32 linear[4] = {n.x, n.y, n.z, 1}, quadratic[4] = {n.x * n.y, n.y * n.z, n.z * n.z, n.z * n.x};
        RkVec3 packed;
        for (int ch = 0; ch < 3; ++ch) {
            for (int i = 0; i < 4; ++i)
                packed[ch] += r[ch][i] * linear[i] + r[3 + ch][i] * quadratic[i];
            // The seventh register holds one weight per channel, so it is indexed by channel
            // rather than by component.
            packed[ch] += r[6][ch] * (n.x * n.x - n.y * n.y);
        }
        expectColor(packed, sh.evaluate(n));
    }
}

class CubeMapLightTest : public textest::NullTextureTest {};

TEST_F(CubeMapLightTest, CubeMapLightsAddTheMapsCoefficientsWeightedByRegion)
{
    TextureImage image = textest::patterned(tex::KIND_CUBE, RdFormat::A8R8G8B8, 4, 4, 1, 1);
    for (u32 i = 0; i < tex::kLightingFloats; ++i)
        image.lighting[i] = f32(i + 1) * 0.1f;
    rTexture cube;
    ASSERT_TRUE(load(cube, textest::written(image))) << cube.lastError();
    Coefficients perCoefficient; // channel 0 of the map: 0.1, 0.4, 0.7, ...
    for (u32 k = 0; k < 9; ++k)
        perCoefficient[k] = f32(k * 3 + 1) * 0.1f;

    struct Case {
        const char* what;
        std::function<uCubeMapLight*(LightStage&)> make;
        f32 weight;
    };
    const Case cases[] = {
        {"everywhere", [](LightStage& s) { return s.add<uCubeMapLight>(); }, 1.0f},
        {"point region, halfway out",
         [](LightStage& s) {
             auto* l = s.add<uPointCubeMapLight>();
             // Distance 3 from the centre is halfway from 1 to 5, so the expected weight is 0.5.
             l->mPos = {0, 3, 0};
             l->mStart = 1;
             l->mEnd = 5;
             return l;
         },
         0.5f},
        {"capsule region, a quarter out",
         [](LightStage& s) {
             auto* l = s.add<uCapsuleCubeMapLight>();
             // The segment runs along x = 2, so the model's centre is 2 away, a quarter of the way
             // from 1 to 5, giving a weight of 0.75.
             l->mPosA = {2, -5, 0};
             l->mPosB = {2, 5, 0};
             l->mStart = 1;
             l->mEnd = 5;
             return l;
         },
         0.75f},
        {"cuboid, inside its decay",
         [](LightStage& s) {
             auto* l = s.add<uCuboidCubeMapLight>();
             l->mCenter = {0, 2, 0}; // the origin is 0.5 inside the bottom face
             l->mBottomFace = 2.5f;
             l->mTopFace = l->mLeftFace = l->mRightFace = l->mFrontFace = l->mBackFace = 4;
             // The origin is 0.5 inside against a decay start of 2, giving the expected weight 0.5
             // / 2 = 0.25.
             l->mDecayStart = 2;
             return l;
         },
         0.25f},
        {"cuboid, outside", [](LightStage& s) {
             // With the other faces left as they are, the origin is expected to fall outside the
             // box, giving weight 0.
             auto* l = s.add<uCuboidCubeMapLight>();
             l->mCenter = {0, 5, 0};
             return l;
         },
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightStage stage;
        uCubeMapLight* light = c.make(stage);
        light->setCubeMap(&cube);
        // Red scale is mFactor 2 times colour 0.5, which is 1, so channel 0 compares directly
        // against the map's values.
        light->mFactor = {2, 1, 1};
        light->mColor = {0.5f, 1, 1, 1};
        const LightHarmonics sh = ambientOf(stage);
        for (u32 k = 0; k < 9; ++k)
            EXPECT_NEAR(sh.c[k][0], perCoefficient[k] * c.weight, 1e-5f) << k; // 2 x 0.5
        // The cube map is detached before `cube` and the light go out of scope at the end of each
        // case.
        light->setCubeMap(nullptr);
    }
}

TEST(LightHarmonics, ACuboidTurnedAndRecentredKeepsItsBox)
{
    uCuboidCubeMapLight box;
    box.setAngles({0, 90, 0}); // its +x axis now points along world -z
    box.mRightFace = 3;
    box.mLeftFace = 1;
    // The right face reaches 3 along world -z, so -2.5 is 0.5 inside it, and +2.5 lies beyond the
    // left face at 1.
    EXPECT_NEAR(box.depthInside({0, 0, -2.5f}), 0.5f, 1e-5f);
    EXPECT_LT(box.depthInside({0, 0, 2.5f}), 0.0f);
    // adjustCenter is expected to make the faces equal, each (3 + 1) / 2 = 2. The centre moves 1
    // along local +x, which is world -z, and depths are unchanged.
    box.adjustCenter();
    EXPECT_NEAR(box.mCenter.z, -1.0f, 1e-5f);
    EXPECT_EQ(box.mRightFace, 2.0f);
    EXPECT_EQ(box.mLeftFace, 2.0f);
    EXPECT_NEAR(box.depthInside({0, 0, -2.5f}), 0.5f, 1e-5f);
}

TEST(LightHarmonics, TheGridBlendsItsSamplesAndFadesOutsideItsBox)
{
    rGridEnvLight grid;
    rGridEnvLight::Grid g;
    g.size[0] = 2;
    g.size[1] = g.size[2] = 1;
    g.spacing = {4, 1, 1};
    g.samples.resize(2);
    // Sky equal to ground makes a uniform response of 1 for sample 0 and 0 for sample 1, so the
    // blend can be read from any normal.
    g.samples[0].addSkyAndGround({0, 1, 0}, {1, 1, 1}, {1, 1, 1});
    g.samples[1].addSkyAndGround({0, 1, 0}, {0, 0, 0}, {0, 0, 0});
    ASSERT_TRUE(grid.setGrid(g)) << grid.lastError();

    struct Case {
        RkVec3 at;
        f32 expected; // the response, the same on every side
    };
    // Between the samples, x = 1 is expected to give a linear blend of 0.75. Outside the box, -1
    // and -3 are expected to fade with distance over mAffectiveRadius 2.
    const Case cases[] = {{{0, 0, 0}, 1.0f}, {{1, 0, 0}, 0.75f}, {{4, 0, 0}, 0.0f}, {{-1, 0, 0}, 0.5f}, {{-3, 0, 0}, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        LightStage stage;
        auto* light = stage.add<uGridEnvLight>();
        light->setGrid(&grid);
        light->mAffectiveRadius = 2;
        stage.activate();
        LightSelection s;
        // No view is given, and the target's group is 1, which the grid light is expected to
        // match.
        stage.lights.select({c.at, 0.5f, 1}, {}, {}, s);
        expectColor(s.ambient.evaluate({0, 1, 0}), {c.expected, c.expected, c.expected});
        expectColor(s.ambient.evaluate({0, 0, 1}), {c.expected, c.expected, c.expected});
        light->setGrid(nullptr);
    }
}

} // namespace
