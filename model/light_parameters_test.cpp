// The shadow-mask table a model's shadow lights make, and the light selection as a recorder's
// shader parameters under each "Lighting" level.
#include "model/light_parameters.h"

#include <gtest/gtest.h>

#include "foundation/math_view.h"
#include "model/back_light.h"
#include "model/infinite_light.h"
#include "model/light_testing.h"
#include "model/point_light.h"
#include "model/spot_light.h"
#include "render/built_shaders_testing.h"
#include "render/commands/trans_testing.h"

namespace {

TEST(ShadowMasks, ShadowLightsCombineIntoTheTableAndDimTheLightsOfTheirChannels)
{
    LightStage stage;
    struct Shadow {
        u32 group;
        f32 strength;
        bool hidden = false;
    };
    const Shadow shadows[] = {
        {0x1, 0.5f},  {0x1, 0.5f},           // channel 0 twice: 1 - (1 - 0.5)(1 - 0.5)
        {0x2, 0.3f},  {0x2, 0.6f},           // channel 1 keeps the larger
        {0x100, 2.0f},                       // channel 8 (group 2, first component), clamped
        {0x10000, 0.5f},                     // shares a model group bit, but no channel
        {0x1, 1.0f, true},                   // hidden: no part in the scene
        {0x4, -1.0f},                        // nothing below 0
    };
    for (const Shadow& s : shadows) {
        auto* unit = stage.add<tFixedShadowLight>();
        unit->mGroup = s.group;
        unit->mStrength = s.strength;
        if (s.hidden)
            unit->setDrawable(false);
    }
    stage.activate();
    ShadowMaskTable table;
    rkShadowMasks(stage.lights.lists(), {{0, 0, 0}, 1, 0xFFFFFFFFu}, 0, table);
    const f32 expected[4][4] = {{0.75f, 0.6f, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}};
    for (u32 g = 0; g < 4; ++g)
        for (u32 c = 0; c < 4; ++c)
            EXPECT_NEAR(table.entry[g][c], expected[g][c], 1e-6f) << g << "," << c;

    struct Dim {
        u32 lightGroup;
        f32 dimming;
    };
    for (const Dim& d : {Dim{3, 0.25f}, Dim{0x2, 0.4f}, Dim{0x100, 0.0f}, Dim{0x10000, 1.0f}, Dim{0x10008, 1.0f}})
        EXPECT_NEAR(table.dimming(d.lightGroup & 0xFFFF), d.dimming, 1e-6f) << std::hex << d.lightGroup;

    // A model outside the shadow lights' groups keeps every light whole.
    rkShadowMasks(stage.lights.lists(), {{0, 0, 0}, 1, 0x8}, 0, table);
    EXPECT_EQ(table.dimming(0xFFFF), 1.0f);
}

struct RecorderStage {
    BuiltShaders built;
    transtest::Kit kit;
    LightStage stage;

    RecorderStage() { built.make(); }

    TransParamValue value(const char* name) const
    {
        const s32 slot = built.shaders->parameterSlot(name);
        EXPECT_GE(slot, 0) << name;
        return kit.trans.parameter(u32(slot));
    }
    const TransFloatArray* array(const char* name) const
    {
        return static_cast<const TransFloatArray*>(value(name).data);
    }
    bool enabled(const char* name) const { return value(name).word & 1; }
};

TEST(LightParameters, TheSelectionBecomesTheRecordersLightParametersUnderEachLightingLevel)
{
    RecorderStage r;
    auto* spot = r.stage.add<uSpotLight>();
    spot->mPos = {0, 4, 0};
    spot->mStart = 2;
    spot->mEnd = 6;
    spot->mCone = 60;
    spot->mSpread = 20;
    spot->mColor = {1, 0.5f, 0.25f, 2};
    spot->mLightMask = {0, 1, 0, 0};
    auto* sun = r.stage.add<uInfiniteLight>();
    sun->mDir = {0, 0, 1};
    sun->mAttr |= uLight::ATTR_AMBIENT;
    auto* lamp = r.stage.add<uPointLight>();
    lamp->mPos = {1, 1, 1};
    lamp->mAttr = uLight::ATTR_SIMPLE;
    lamp->mLightMask = {0, 0, 0.5f, 0};
    auto* dimmer = r.stage.add<tFixedShadowLight>();
    dimmer->mGroup = 1;
    dimmer->mStrength = 0.5f;
    r.stage.activate();

    r.kit.trans.beginScene(2, 0);
    r.stage.lights.apply(r.kit.trans, {{0, 0, 0}, 1, 1}); // "Lighting" HIGH by default
    const TransFloatArray* perPixel = r.array("gLwLightParam");
    ASSERT_NE(perPixel, nullptr);
    ASSERT_EQ(perPixel->count, 8u);
    const f32* p = perPixel->vectors();
    // The spot: position and start; colour x 2 x the dimming 0.5 and 1 / (6 - 2); straight down
    // with cos 30; 1 / (cos 20 - cos 30).
    const f32 spotRegisters[16] = {0, 4, 0, 2, 1, 0.5f, 0.25f, 0.25f, 0, -1, 0, 0.866025f, 13.574642f, 0, 0, 0};
    for (u32 i = 0; i < 16; ++i)
        EXPECT_NEAR(p[i], spotRegisters[i], 1e-4f) << i;
    // The sun: 5e9 out along +z, shining along -z, never fading, without a cone.
    const f32 sunRegisters[16] = {0, 0, 5e9f, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, -1, -2, 1, 0, 0, 0};
    for (u32 i = 0; i < 16; ++i)
        EXPECT_NEAR(p[16 + i], sunRegisters[i], 1e-4f) << i;
    EXPECT_TRUE(r.enabled("gLwLightEnable0"));
    EXPECT_TRUE(r.enabled("gLwLightEnable1"));
    EXPECT_FALSE(r.enabled("gLwLightEnable2"));
    EXPECT_FALSE(r.enabled("gLwLightEnable3"));

    const TransFloatArray* simple = r.array("gLwLightSimple");
    ASSERT_NE(simple, nullptr);
    ASSERT_EQ(simple->count, 2u);
    const f32 lampRegisters[8] = {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1.0f / 9.0f};
    for (u32 i = 0; i < 8; ++i)
        EXPECT_NEAR(simple->vectors()[i], lampRegisters[i], 1e-6f) << i;
    EXPECT_TRUE(r.enabled("gLwSimpleLightEnable0"));
    EXPECT_FALSE(r.enabled("gLwSimpleLightEnable1"));

    const TransFloatArray* ambient = r.array("gLwSHc");
    ASSERT_NE(ambient, nullptr);
    ASSERT_EQ(ambient->count, 7u);
    // The sun's ambient share along z: register 0 (red), component z: 2/3 x Y1 x pi Y1 x 0.5.
    EXPECT_NEAR(ambient->vectors()[2], 0.25f, 1e-5f);

    const f32* effect = static_cast<const f32*>(r.value("gLwPerPixelLightMaskEffect").data);
    EXPECT_NEAR(effect[0], 0.5f, 1e-6f);
    EXPECT_NEAR(effect[1], 0.5f, 1e-6f);
    EXPECT_NEAR(effect[2], 0.0f, 1e-6f);
    const f32 selector[4] = {1, 1, 0.5f, 0}; // the sun's default mask, the spot's and the lamp's
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(r.kit.trans.lightMaskSelector()[i], selector[i]) << i;

    // LOW keeps the first light of the list; the lamp stays a simple light.
    r.built.shaders->setLighting(sShader::LEVEL_LOW);
    r.stage.lights.apply(r.kit.trans, {{0, 0, 0}, 1, 1});
    EXPECT_EQ(r.array("gLwLightParam")->count, 4u);
    EXPECT_TRUE(r.enabled("gLwLightEnable0"));
    EXPECT_FALSE(r.enabled("gLwLightEnable1"));
    EXPECT_TRUE(r.enabled("gLwSimpleLightEnable0"));

    // Drawn in a scene the lights are not in, nothing is lit and no channel is selected.
    r.kit.trans.beginScene(5, 0);
    r.stage.lights.apply(r.kit.trans, {{0, 0, 0}, 1, 1});
    EXPECT_EQ(r.array("gLwLightParam")->count, 0u);
    EXPECT_FALSE(r.enabled("gLwLightEnable0"));
    EXPECT_FALSE(r.enabled("gLwSimpleLightEnable0"));
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(r.kit.trans.lightMaskSelector()[i], 0.0f);
}

TEST(LightParameters, BackLightsAndTheCameraOfTheRecorder)
{
    RecorderStage r;
    r.stage.add<uBackLight>();
    r.stage.activate();
    TransCamera camera;
    camera.view = rkLookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    r.kit.trans.setCamera(camera);
    r.stage.lights.apply(r.kit.trans, {{0, 0, 0}, 1, 0xFFFFFFFFu});
    // Behind the model as the camera sees it: far out along -z.
    const f32* p = r.array("gLwLightParam")->vectors();
    EXPECT_NEAR(p[2], -5e9f, 1e3f);
    EXPECT_NEAR(p[10], 1.0f, 1e-6f); // shining towards the camera
}

} // namespace
