// Generated models as the program draws them: the built model files through the resource system
// and the model unit, in their bind pose, lit by the light system (a key light, a cool fill and a
// sky-and-ground ambient term), on llvmpipe.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/math_quaternion.h"
#include "model/model_picture_testing.h"
#include "model/model_unit.h"
#include "scene/unit_system.h"

namespace {

struct Placed {
    const char* model; // under nativePC/, without the suffix
    RkVec3 position;
    f32 turn = 0;      // about y, radians
};

// Draws the models through one camera and returns the picture.
GoldenImage picture(LitSurfaceStage& stage, const std::vector<Placed>& placed, const RkVec3& eye, const RkVec3& target)
{
    std::vector<rModel*> models;
    const GoldenImage image = modelPicture(stage, {eye, target}, [&](sUnit& units) {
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
            EXPECT_TRUE(units.addUnit(unit, 2));
        }
    });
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
