// Generated models as the program draws them: the built model files through the resource system
// and the model unit, in their bind pose, lit by the light system (a key light, a cool fill and a
// sky-and-ground ambient term), on llvmpipe.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/math_quaternion.h"
#include "model/hemisphere_light.h"
#include "model/infinite_light.h"
#include "model/light_system.h"
#include "model/model_unit.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/gl/lit_surface_testing.h"
#include "scene/unit_system.h"

namespace {

template <class T> T* addLight(sUnit& units, const RkVec3& color, f32 factor)
{
    T* light = new T();
    light->mColor = {color, factor};
    EXPECT_TRUE(units.addUnit(light, 1));
    return light;
}

struct Placed {
    const char* model; // under nativePC/, without the suffix
    RkVec3 position;
    f32 turn = 0;      // about y, radians
};

// Draws the models through one camera and returns the picture.
GoldenImage picture(LitSurfaceStage& stage, const std::vector<Placed>& placed, const RkVec3& eye, const RkVec3& target)
{
    auto* units = new sUnit();
    auto* cameras = new sCamera();
    auto* lights = new sLight();
    auto* key = addLight<uInfiniteLight>(*units, {1.0f, 0.94f, 0.85f}, 1.1f);
    key->mDir = {0.45f, 0.55f, 0.7f};
    auto* fill = addLight<uInfiniteLight>(*units, {0.45f, 0.55f, 0.8f}, 0.45f);
    fill->mDir = {-0.8f, 0.2f, 0.3f};
    auto* ambient = addLight<uHemiSphereLight>(*units, {0.32f, 0.34f, 0.4f}, 0.8f);
    ambient->mRevColor = {0.16f, 0.12f, 0.1f, 1};

    std::vector<rModel*> models;
    for (const Placed& p : placed) {
        rModel* model = stage.built.resources->get<rModel>(p.model);
        EXPECT_NE(model, nullptr) << p.model;
        if (!model)
            continue;
        models.push_back(model);
        auto* unit = new uModel();
        unit->setModel(model);
        unit->mPos = p.position;
        unit->mQuat = rkQuatAxisAngle({0, 1, 0}, p.turn);
        unit->setTransMode(1);
        EXPECT_TRUE(units->addUnit(unit, 2));
    }
    auto* camera = new uFreeCamera();
    camera->mCameraPos = eye;
    camera->mTargetPos = target;
    camera->mFov = 40;
    camera->mAspect = 4.0f / 3.0f;
    EXPECT_TRUE(units->addUnit(camera, 1));
    sCamera::Viewport& view = cameras->viewport(0);
    view.mActive = true;
    view.mClearColor = 0xFF2A2E36;
    view.setCamera(camera);

    sRender* render = stage.render;
    for (int i = 0; i < 3; ++i) {
        render->beginFrame();
        units->move();
        cameras->move();
        render->move();
        render->endFrame();
    }
    const GoldenImage image = glrender::presentedImage(*render);
    delete units;
    delete lights;
    delete cameras;
    for (rModel* m : models)
        stage.built.resources->release(m);
    return image;
}

TEST(ModelGolden, GeneratedCastInTheirBindPoseFrontAndSide)
{
    for (const char* name : {"singer", "guitarist"}) {
        SCOPED_TRACE(name);
        LitSurfaceStage stage;
        ASSERT_TRUE(stage.make(400, 300));
        const std::string model = std::string("model\\cast\\") + name;
        const GoldenImage image =
            picture(stage, {{model.c_str(), {-0.42f, 0, 0}}, {model.c_str(), {0.42f, 0, 0}, 1.5708f}}, {0, 1.0f, 3.4f},
                    {0, 0.88f, 0});
        EXPECT_GOLDEN(std::string("cast_") + name, image);
    }
}

// Stage props with their generated colour and normal maps: the key light rakes across the
// stone, boards and cloth so their relief shows.
TEST(ModelGolden, GeneratedStageProps)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(400, 300));
    const GoldenImage image = picture(stage,
                                      {{"model\\stage\\floor", {0, 0, 0}},
                                       {"model\\stage\\arch", {0, 0, -2.2f}},
                                       {"model\\stage\\column", {-2.4f, 0, -1.2f}},
                                       {"model\\stage\\column", {2.4f, 0, -1.2f}},
                                       {"model\\stage\\steps", {0, 0, 1.9f}},
                                       {"model\\stage\\speaker", {-1.5f, 0, 0.3f}, 0.3f},
                                       {"model\\stage\\plant", {1.6f, 0, 0.6f}},
                                       {"model\\stage\\lamp", {-0.6f, 0, 0.9f}, 0.4f},
                                       {"model\\stage\\lamppost", {3.2f, 0, 0.6f}, 3.14159f},
                                       {"model\\stage\\railing", {-3.4f, 0, 1.2f}, 1.5708f},
                                       {"model\\stage\\truss", {0, 3.6f, -0.4f}}},
                                      {0.4f, 2.4f, 7.5f}, {0, 1.3f, 0});
    EXPECT_GOLDEN("stage_props", image);
}

} // namespace
