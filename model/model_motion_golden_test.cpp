// Generated characters in motion as the program draws them: the built cast and its motion list
// through the model unit (motion slots, blending, the leg solvers on tilted ground, skinning
// through the joint matrix pool), on llvmpipe. The characters walk in place, so the pictures
// show the pose and not where the path took them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "foundation/math_quaternion.h"
#include "model/model_picture_testing.h"
#include "model/model_unit.h"
#include "model/motion_resources.h"
#include "model/motion_slot.h"
#include "scene/unit_system.h"

// A model unit that stays where it was put: what its motions' root tracks moved it by is taken
// back after every move.
class tInPlaceModel : public uModel {
    RK_CLASS(tInPlaceModel)

public:
    void move() override
    {
        uModel::move();
        mPos = mHomePos;
        mQuat = mHomeQuat;
        updateLocalMatrix();
        updateWorldMatrix();
    }

    RkVec3 mHomePos;
    RkQuat mHomeQuat;
};
RK_REGISTER_CLASS(tInPlaceModel, uModel)

namespace {

constexpr const char* kCast = "model\\cast\\singer";
constexpr s16 kIdle = 0, kWalk = 1, kRun = 2;

// The singer, its motion list and the floor, held while a picture is made.
struct Cast {
    LitSurfaceStage& stage;
    rModel* model = nullptr;
    rMotionList* motions = nullptr;
    rModel* floor = nullptr;

    explicit Cast(LitSurfaceStage& s) : stage(s)
    {
        model = stage.built.resources->get<rModel>(kCast);
        motions = stage.built.resources->get<rMotionList>(kCast);
        floor = stage.built.resources->get<rModel>("model\\stage\\floor");
        EXPECT_TRUE(model && motions && floor);
    }
    ~Cast()
    {
        for (cResource* r : {static_cast<cResource*>(model), static_cast<cResource*>(motions),
                             static_cast<cResource*>(floor)})
            if (r)
                stage.built.resources->release(r);
    }
    bool ready() const { return model && motions && floor; }

    // A character at `position` turned by `turn` about y, playing `motion` in slot 0 in place.
    uModel* character(sUnit& units, const RkVec3& position, f32 turn, s16 motion) const
    {
        auto* unit = new tInPlaceModel();
        unit->setModel(model);
        unit->setMotionList(0, motions);
        unit->mPos = unit->mHomePos = position;
        unit->mQuat = unit->mHomeQuat = rkQuatAxisAngle({0, 1, 0}, turn);
        unit->setTransMode(1);
        EXPECT_TRUE(unit->playMotion(0, motion));
        EXPECT_TRUE(units.addUnit(unit, 2));
        return unit;
    }
    uModel* ground(sUnit& units, const RkQuat& tilt = {}) const
    {
        auto* unit = new uModel();
        unit->setModel(floor);
        unit->mQuat = tilt;
        unit->setTransMode(1);
        EXPECT_TRUE(units.addUnit(unit, 2));
        return unit;
    }
};

// Four singers walking to the right, each held at another quarter of the walk cycle, from the
// side: contact, passing and the other foot's contact and passing.
TEST(ModelMotionGolden, WalkCycleAtFourFrames)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(400, 300));
    Cast cast(stage);
    ASSERT_TRUE(cast.ready());
    const GoldenImage image = modelPicture(stage, {{0, 1.1f, 5.6f}, {0, 0.85f, 0}}, [&](sUnit& units) {
        cast.ground(units);
        for (u32 k = 0; k < 4; ++k) {
            uModel* singer = cast.character(units, {-1.65f + 1.1f * f32(k), 0, 0}, kRkPi / 2, kWalk);
            uModel::Motion& slot = *singer->motionSlot(0);
            const f32 loop = f32(slot.mFrameMax - slot.mLoopFrame);
            EXPECT_GT(loop, 8.0f);
            slot.mFrame = f32(slot.mLoopFrame) + loop * f32(k) / 4;
            slot.mSpeed = 0;
        }
    });
    EXPECT_GOLDEN("walk_cycle_quarters", image);
}

// Two singers walking toward the viewer's right; the far one started running five frames ago
// and is half way through its blend from the walk.
TEST(ModelMotionGolden, WalkBlendingIntoRun)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(400, 300));
    Cast cast(stage);
    ASSERT_TRUE(cast.ready());
    uModel* runner = nullptr;
    ModelPictureView view{{0, 1.2f, 4.6f}, {0, 0.85f, 0}};
    view.frames = 17;
    view.beforeFrame = [&](u32 frame) {
        if (frame == 12) {
            EXPECT_TRUE(runner->playMotion(0, kRun));
            EXPECT_GT(runner->motionSlot(0)->interWeight(), 0.99f);
        }
    };
    const GoldenImage image = modelPicture(stage, view, [&](sUnit& units) {
        cast.ground(units);
        runner = cast.character(units, {0.5f, 0, -0.6f}, kRkPi / 2, kWalk);
        cast.character(units, {-0.8f, 0, 0.4f}, kRkPi / 2, kWalk);
    });
    EXPECT_GOLDEN("walk_blending_into_run", image);
}

// Two singers standing on a ramp of 20 degrees rising to the right: the legs (solver kinds 3
// and 4, given by hand, as the built motions carry no kinds) keep the ankles their height above
// the slope, the waist sinks so the lower foot reaches it, and the feet lie along it.
TEST(ModelMotionGolden, FeetPlantedOnASlope)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make(400, 300));
    Cast cast(stage);
    ASSERT_TRUE(cast.ready());
    const f32 slope = 20 * kRkPi / 180;
    const RkQuat tilt = rkQuatAxisAngle({0, 0, 1}, slope);
    const RkVec3 normal = rkRotate({0, 1, 0}, tilt);
    // Where the ankle and the foot's side stand in the bind pose.
    RkMatrix44 ankleBind;
    ASSERT_TRUE(rkInverse(cast.model->joints()[cast.model->jointIndex(72)].inverseBind, ankleBind));
    const f32 heel = ankleBind.translation().y, side = std::abs(ankleBind.translation().x);

    const GoldenImage image = modelPicture(stage, {{0.4f, 1.3f, 4.2f}, {0.4f, 0.95f, 0}}, [&](sUnit& units) {
        cast.ground(units, tilt);
        // Facing the viewer, feet across the slope; and side on, walking up it.
        for (const auto& [x, turn] : {std::pair{-0.2f, 0.0f}, std::pair{0.95f, kRkPi / 2}}) {
            uModel* singer = cast.character(units, {x, x * std::tan(slope), 0}, turn, kIdle);
            for (u8 thigh : {70, 80})
                singer->joints()[cast.model->jointIndex(thigh)].mType = thigh == 70 ? 3 : 4;
            singer->mBasePlane = {normal, 0};
            singer->mHeelHeight = heel;
            singer->mFootAdjust = true;
            // With the identity curve the target is (1 - cos slope) x factor: the drop that
            // brings a foot `side` out from the middle down to the slope.
            singer->mWaistAdjustFactor = side * std::tan(slope) / (1 - std::cos(slope));
            singer->mWaistAdjustSpeed = 1;
        }
    });
    EXPECT_GOLDEN("feet_on_a_slope", image);
}

} // namespace
