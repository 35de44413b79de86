// Shadows as the program draws them on llvmpipe: generated characters on the stage floor under
// a cascaded shadow (near and far cascades in one picture), a spot shadow, a point shadow
// through a cube map, a variance shadow,
// a soft shadow widened by blocker maps, and a capsule shadow light dimming a point light; and the shadow-map units' refusals (no
// broken frame, one message), and the shadow groups deciding who casts and who receives.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/math_quaternion.h"
#include "model/hemisphere_light.h"
#include "model/infinite_light.h"
#include "model/light_system.h"
#include "model/model_unit.h"
#include "model/point_light.h"
#include "model/shadow_kinds.h"
#include "model/shadow_lights.h"
#include "model/spot_light.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/gl/lit_surface_testing.h"
#include "scene/unit_system.h"

namespace {

struct Placed {
    const char* model; // under nativePC/, without the suffix
    RkVec3 position;
    f32 turn = 0; // about y, radians
};

// A stage of lights, shadows and models seen through one camera, drawn for a few frames.
class ShadowScene {
public:
    explicit ShadowScene(LitSurfaceStage& stage) : mStage(stage)
    {
        mUnits = new sUnit();
        mCameras = new sCamera();
        mLights = new sLight();
    }
    ~ShadowScene()
    {
        delete mUnits;
        delete mLights;
        delete mCameras;
        for (rModel* m : mModels)
            mStage.built.resources->release(m);
    }

    template <class T> T* add(u32 line = 1)
    {
        T* unit = new T();
        EXPECT_TRUE(mUnits->addUnit(unit, line));
        return unit;
    }
    template <class T> T* light(const RkVec3& color, f32 factor)
    {
        T* l = add<T>();
        l->mColor = {color, factor};
        return l;
    }
    uModel* model(const Placed& p)
    {
        rModel* model = mStage.built.resources->get<rModel>(p.model);
        EXPECT_NE(model, nullptr) << p.model;
        if (!model)
            return nullptr;
        mModels.push_back(model);
        auto* unit = add<uModel>(2);
        unit->setModel(model);
        unit->mPos = p.position;
        unit->mQuat = rkQuatAxisAngle({0, 1, 0}, p.turn);
        unit->setTransMode(1);
        return unit;
    }
    void ambient()
    {
        auto* a = light<uHemiSphereLight>({0.30f, 0.32f, 0.38f}, 0.7f);
        a->mRevColor = {0.14f, 0.11f, 0.09f, 1};
    }
    GoldenImage draw(const RkVec3& eye, const RkVec3& target, int frames = 3)
    {
        auto* camera = add<uFreeCamera>();
        camera->mCameraPos = eye;
        camera->mTargetPos = target;
        camera->mFov = 40;
        camera->mAspect = 4.0f / 3.0f;
        sCamera::Viewport& view = mCameras->viewport(0);
        view.mActive = true;
        view.mClearColor = 0xFF2A2E36;
        view.setCamera(camera);
        return frame(frames);
    }
    GoldenImage frame(int frames = 1)
    {
        sRender* render = mStage.render;
        for (int i = 0; i < frames; ++i) {
            render->beginFrame();
            mUnits->move();
            mCameras->move();
            render->move();
            render->endFrame();
        }
        return glrender::presentedImage(*render);
    }

private:
    LitSurfaceStage& mStage;
    sUnit* mUnits;
    sCamera* mCameras;
    sLight* mLights;
    std::vector<rModel*> mModels;
};

// The shadow group every test's models cast into and receive from.
constexpr u32 kGroup = 0x1;

void floorOfTwo(ShadowScene& scene)
{
    scene.model({"model\\stage\\floor", {0, 0, 0}});
    scene.model({"model\\stage\\floor", {0, 0, -8}});
}

TEST(ShadowGolden, CascadedShadowsNearAndFar)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(std::getenv("QT_SHADOW_BIG") ? 800 : 400, std::getenv("QT_SHADOW_BIG") ? 600 : 300));
    ShadowScene scene(stage);
    // The key light from the upper right and front, the shadow following it.
    auto* key = scene.light<uInfiniteLight>({1.0f, 0.94f, 0.85f}, 1.3f);
    key->mDir = {0.6f, 0.65f, 0.3f};
    scene.ambient();
    auto* shadow = scene.add<uCascadeLSM>();
    shadow->mShadowGroup = std::getenv("QT_SHADOW_OFF") ? 0 : kGroup;
    shadow->mTargetLightEnable = true;
    shadow->mpTargetLight = key->handle();
    // About 41 units of view: near to 6.2, middle from 4.9 to 16.4, far from 13.1 on.
    shadow->mShadowViewDistance = 30;
    shadow->mThreshold0 = 0.15f;
    shadow->mThreshold1 = 0.4f;
    shadow->mBackforwardViewDistance = 12;
    shadow->mShadowDepthBias = 0.002f;
    floorOfTwo(scene);
    scene.model({"model\\cast\\singer", {-0.9f, 0, 2.4f}, 0.4f});     // near, 5.8 away
    scene.model({"model\\cast\\guitarist", {0.9f, 0, -0.6f}, -0.3f}); // middle, 8.6
    scene.model({"model\\cast\\drummer", {-1.4f, 0, -9.5f}, 0.2f});   // far, 17.5
    const GoldenImage image = scene.draw({0.6f, 3.6f, 6.6f}, {0, 0.2f, -2.5f});
    EXPECT_NEAR(shadow->mInfiniteLightDir.y, -0.65f / std::sqrt(0.6f * 0.6f + 0.65f * 0.65f + 0.3f * 0.3f), 1e-5f);
    EXPECT_GOLDEN("shadow_cascade", image);
}

TEST(ShadowGolden, SpotShadow)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(400, 300));
    ShadowScene scene(stage);
    const RkVec3 pos{1.6f, 4.2f, 2.0f}, target{0, 0, 0};
    auto* spot = scene.light<uSpotLight>({1.0f, 0.9f, 0.75f}, 2.2f);
    spot->mPos = pos;
    spot->mTargetMode = uSpotLight::TARGET_POINT;
    spot->mTargetPos = target;
    spot->mCone = 50;
    spot->mSpread = 12;
    spot->mStart = 4;
    spot->mEnd = 9;
    scene.ambient();
    auto* shadow = scene.add<uSpotShadow>();
    shadow->mShadowGroup = kGroup;
    shadow->mSpotLightPos = pos;
    shadow->mSpotLightDir = target - pos;
    shadow->mSpotLightCone = 50;
    shadow->mSpotLightSpread = 12;
    shadow->mShadowViewDistance = 10;
    shadow->mShadowDepthBias = 0.0003f;
    scene.model({"model\\stage\\floor", {0, 0, 0}});
    scene.model({"model\\cast\\guitarist", {0, 0, 0}, 0.5f});
    EXPECT_GOLDEN("shadow_spot", scene.draw({0, 2.2f, 5.5f}, {0, 0.6f, -0.5f}));
}

TEST(ShadowGolden, PointShadowThroughTheCubeFaces)
{
    // A lamp low between two characters: their shadows fall away from it on either side, seen
    // through different faces of the cube map.
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(400, 300));
    ShadowScene scene(stage);
    const RkVec3 pos{0.1f, 1.9f, 0.2f};
    auto* lamp = scene.light<uPointLight>({1.0f, 0.85f, 0.65f}, 2.4f);
    lamp->mPos = pos;
    lamp->mStart = 3;
    lamp->mEnd = 8;
    scene.ambient();
    auto* shadow = scene.add<uPointShadow>();
    shadow->mShadowGroup = kGroup;
    shadow->mPointLightPos = pos;
    shadow->mShadowViewDistance = 12;
    shadow->mShadowDepthBias = 0.002f;
    scene.model({"model\\stage\\floor", {0, 0, 0}});
    scene.model({"model\\cast\\singer", {-1.1f, 0, -0.2f}, 0.8f});
    scene.model({"model\\cast\\drummer", {1.2f, 0, -0.5f}, -0.7f});
    EXPECT_GOLDEN("shadow_point_cube", scene.draw({0, 3.4f, 5.0f}, {0, 0.3f, -0.6f}));
}

TEST(ShadowGolden, VarianceShadow)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(400, 300));
    ShadowScene scene(stage);
    auto* key = scene.light<uInfiniteLight>({1.0f, 0.95f, 0.88f}, 1.3f);
    key->mDir = {-0.5f, 0.8f, 0.35f};
    scene.ambient();
    auto* shadow = scene.add<uUniformShadow>();
    shadow->mShadowGroup = kGroup;
    shadow->mInfiniteLightDir = -key->mDir;
    shadow->mShadowViewSize[0] = shadow->mShadowViewSize[1] = 12;
    shadow->mBackforwardViewDistance = 10;
    shadow->mShadowMapType = uShadow::MAP_VARIANCE;
    shadow->mDispersion = 0.3f;
    scene.model({"model\\stage\\floor", {0, 0, 0}});
    scene.model({"model\\cast\\singer", {-0.7f, 0, 0.2f}, 0.3f});
    scene.model({"model\\cast\\drummer", {0.9f, 0, -0.9f}, -0.4f});
    EXPECT_GOLDEN("shadow_variance", scene.draw({0, 2.0f, 5.0f}, {0, 0.7f, -0.5f}));
}

TEST(ShadowGolden, BlockerMapsSoftenShadowsAwayFromTheirCasters)
{
    // A low light from the left: the lamppost's long shadow runs sharp from its foot and blurs
    // towards its lamp; the character's blurs less, being shorter.
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(400, 300));
    ShadowScene scene(stage);
    auto* key = scene.light<uInfiniteLight>({1.0f, 0.95f, 0.88f}, 1.3f);
    key->mDir = {-0.75f, 0.55f, 0.2f};
    scene.ambient();
    auto* shadow = scene.add<uUniformShadow>();
    shadow->mShadowGroup = kGroup;
    shadow->mInfiniteLightDir = -key->mDir;
    shadow->mShadowViewSize[0] = shadow->mShadowViewSize[1] = 20;
    shadow->mBackforwardViewDistance = 15;
    shadow->mShadowDepthBias = 0.002f;
    shadow->mBlockerEnable = !std::getenv("QT_SHADOW_HARD");
    shadow->mBlockerMapSize = 0;
    scene.model({"model\\stage\\floor", {0, 0, 0}});
    scene.model({"model\\stage\\lamppost", {-1.2f, 0, -0.6f}});
    scene.model({"model\\cast\\singer", {-0.2f, 0, 0.6f}, 0.5f});
    EXPECT_GOLDEN("shadow_blockers", scene.draw({0.4f, 3.0f, 5.2f}, {1.0f, 0.2f, -0.4f}));
}

TEST(ShadowGolden, CapsuleShadowLightDimsAPointLight)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(400, 300));
    ShadowScene scene(stage);
    // A warm lamp above both characters; the capsule about the right one dims it there.
    auto* lamp = scene.light<uPointLight>({1.0f, 0.75f, 0.45f}, 2.0f);
    lamp->mPos = {0, 2.6f, 1.2f};
    lamp->mStart = 2;
    lamp->mEnd = 6;
    lamp->mGroup = 0x1; // dimmed by shadow-mask channel 0
    scene.ambient();
    auto* capsule = scene.add<uCapsuleShadowLight>();
    capsule->mGroup = 0x1;
    capsule->mPosA = {0.8f, 0.2f, 0};
    capsule->mPosB = {0.8f, 1.6f, 0};
    capsule->mStart = 0.3f;
    capsule->mEnd = 0.6f;
    capsule->mIntensity = 0.85f;
    scene.model({"model\\stage\\floor", {0, 0, 0}});
    scene.model({"model\\cast\\singer", {-0.8f, 0, 0}, 0.2f});
    scene.model({"model\\cast\\singer", {0.8f, 0, 0}, -0.2f});
    EXPECT_GOLDEN("shadow_light_capsule", scene.draw({0, 1.5f, 4.2f}, {0, 0.9f, 0}));
}

// A character beside the floor under a depth-map shadow; the groups say who casts and who
// receives.
struct GroupCase {
    u32 shadowGroup, characterCasts, floorReceives;
    RkVec3 lightDir{-0.5f, -0.8f, -0.35f};
    u32 mapSize = 1;
    f32 threshold0 = 1.0f / 12.0f;
    bool blockers = false;
    u32 blockerMapSize = 0;
    bool single = false; // one light-space map instead of the cascades
};

// One render system serves every picture of a test: starting one costs far more than a picture.
struct GroupStage : LitSurfaceStage {
    GroupStage() { EXPECT_TRUE(make(200, 150)); }
};

GoldenImage groupPicture(GroupStage& stage, const GroupCase& c, int frames = 3)
{
    ShadowScene scene(stage);
    auto* key = scene.light<uInfiniteLight>({1, 1, 1}, 1.2f);
    key->mDir = -c.lightDir;
    scene.ambient();
    uShadow* shadow = nullptr;
    if (c.single) {
        shadow = scene.add<uSingleLSM>();
    } else {
        auto* cascades = scene.add<uCascadeLSM>();
        cascades->mThreshold0 = c.threshold0;
        shadow = cascades;
    }
    shadow->mShadowGroup = c.shadowGroup;
    shadow->mInfiniteLightDir = c.lightDir;
    shadow->mShadowViewDistance = 30;
    shadow->mMapSize = c.mapSize;
    shadow->mBlockerEnable = c.blockers;
    shadow->mBlockerMapSize = c.blockerMapSize;
    uModel* floor = scene.model({"model\\stage\\floor", {0, 0, 0}});
    uModel* character = scene.model({"model\\cast\\singer", {-0.5f, 0, 0}});
    if (!floor || !character)
        return {};
    floor->mShadowRecvGroup = c.floorReceives;
    floor->mShadowCastGroup = 0;
    character->mShadowCastGroup = c.characterCasts;
    character->mShadowRecvGroup = 0;
    return scene.draw({0, 2.0f, 4.5f}, {0, 0.5f, 0}, frames);
}

u64 brightness(const GoldenImage& image)
{
    u64 sum = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        sum += u64(image.rgba[i]) + image.rgba[i + 1] + image.rgba[i + 2];
    return sum;
}

TEST(ShadowGroups, TheGroupsDecideWhoCastsAndWhoReceives)
{
    GroupStage stage;
    // No shadow at all: the picture every case without a cast shadow must match.
    const GoldenImage plain = groupPicture(stage, {0, 0x1, 0x1});
    ASSERT_FALSE(plain.rgba.empty());
    const GoldenImage cast = groupPicture(stage, {0x1, 0x1, 0x1});
    EXPECT_LT(brightness(cast) + 1000, brightness(plain)) << "the character's shadow on the floor";
    // The character in another group casts nothing; the floor in another group receives nothing.
    for (const GroupCase& c : {GroupCase{0x1, 0x2, 0x1}, GroupCase{0x1, 0x1, 0x2}, GroupCase{0x3, 0x2, 0x4}}) {
        const GoldenImage image = groupPicture(stage, c);
        EXPECT_EQ(image.rgba, plain.rgba) << c.shadowGroup << " " << c.characterCasts << " " << c.floorReceives;
    }
    // Groups sharing any bit take part.
    EXPECT_EQ(groupPicture(stage, {0x6, 0x3, 0xC}).rgba, cast.rgba);
}

TEST(ShadowGroups, ASingleMapAndBlockerMapsCastAsTheCascadesDo)
{
    GroupStage stage;
    const GoldenImage plain = groupPicture(stage, {0, 0x1, 0x1});
    const RkVec3 dir{-0.5f, -0.8f, -0.35f};
    for (const GroupCase& c : {GroupCase{0x1, 0x1, 0x1, dir, 1, 1.0f / 12.0f, false, 0, true},
                               GroupCase{0x1, 0x1, 0x1, dir, 1, 1.0f / 12.0f, true, 0}}) {
        const GoldenImage image = groupPicture(stage, c);
        EXPECT_LT(brightness(image) + 1000, brightness(plain)) << (c.single ? "one map" : "blocker maps");
    }
}

TEST(ShadowGroups, AShadowThatCannotBeMadeIsOffWithOneMessage)
{
    GroupStage stage;
    const GoldenImage plain = groupPicture(stage, {0, 0x1, 0x1});
    struct Fault {
        GroupCase scene;
        const char* message;
    };
    const Fault faults[] = {
        {{0x1, 0x1, 0x1, {-0.5f, -0.8f, -0.35f}, 1, 0.3f}, "uCascadeLSM: no shadow this frame: the cascade thresholds do not increase"},
        {{0x1, 0x1, 0x1, {-0.5f, -0.8f, -0.35f}, 3}, "uCascadeLSM: no shadow this frame: the device refuses a map of this size"},
        {{0x1, 0x1, 0x1, {-0.5f, -0.8f, -0.35f}, 9}, "uCascadeLSM: no shadow this frame: the device refuses a map of this size"},
        {{0x1, 0x1, 0x1, {-0.5f, -0.8f, -0.35f}, 1, 1.0f / 12.0f, true, 9},
         "uCascadeLSM: no shadow this frame: the device refuses a blocker map of this size"},
    };
    for (const Fault& f : faults) {
        testing::internal::CaptureStderr();
        const GoldenImage image = groupPicture(stage, f.scene, 4);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(image.rgba, plain.rgba) << f.message;
        const size_t at = said.find(f.message);
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(f.message, at + 1), std::string::npos) << "said more than once: " << said;
    }
    // A zero-length light direction shines straight down: a shadow, and a defined one.
    const GoldenImage down = groupPicture(stage, {0x1, 0x1, 0x1, {0, 0, 0}});
    const GoldenImage straight = groupPicture(stage, {0x1, 0x1, 0x1, {0, -1, 0}});
    EXPECT_EQ(down.rgba, straight.rgba);
}

} // namespace
