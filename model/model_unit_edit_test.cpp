// The model unit's editable parts and the actor model: material groups as the draws see them,
// joint constraints, the actor's offset, montage and constraints between models.
#include <gtest/gtest.h>

#include <map>

#include "foundation/property.h"
#include "model/actor_model.h"
#include "model/model_draw_testing.h"
#include "model/motion_resources.h"
#include "model/motion_slot.h"
#include "render/materials/material_standard.h"

namespace {

// The model every test loads. The tests need it to have at least two drawn materials and a joint
// with a child.
constexpr const char* kSinger = "model\\cast\\singer";

void expectNear(const RkVec3& a, const RkVec3& b, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-4f) << what << ", component " << i;
}

// The diffuse scale each material's draws hand their shader.
std::map<s32, RkVec4> diffuseScales(ModelDrawStage& stage)
{
    std::map<s32, RkVec4> out;
    // Each call runs one frame, which is where changed groups reach the materials, then reads only
    // tLwMaterialStandard draws. When a material draws more than once, its last draw wins.
    for (const ModelDraw& d : ModelDrawStage::only(stage.frame(1), "tLwMaterialStandard"))
        out[d.material] = d.float4("gLwLightMapScale");
    return out;
}

TEST(ModelMaterialGroups, AGroupsFactorsReachTheDrawsOfItsMaterialsOnlyAndSurviveANewModel)
{
    ModelDrawStage stage;
    auto* unit = stage.add<uModel>(kSinger);
    ASSERT_NE(unit, nullptr);
    const std::map<s32, RkVec4> before = diffuseScales(stage);
    ASSERT_GE(before.size(), 2u) << "the test wants a model with two materials drawn";
    // The lowest drawn material index is the one grouped.
    const s32 grouped = before.begin()->first;
    EXPECT_NE(before.at(grouped).x, 0.5f) << "the test wants a material whose own factor differs";

    // The index 999 checks that a number with no material is skipped.
    uModel::MaterialGroup& group = unit->addMaterialGroup("skin", {u32(grouped), 999}); // 999: no such material
    for (const auto& [material, scale] : diffuseScales(stage))
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(scale[c], before.at(material)[c]) << "a group keeps the factors it was never given";
    group.setDiffuseFactor({0.5f, 0.25f, 1});
    auto expectGrouped = [&](const char* when, const RkVec3& factor) {
        for (const auto& [material, scale] : diffuseScales(stage)) {
            const RkVec4 was = before.at(material);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(scale[c], material == grouped ? factor[c] : was[c], 1e-5f)
                    << when << ", material " << material << ", component " << c;
        }
    };
    expectGrouped("added", {0.5f, 0.25f, 1});

    // Scene data sets the group through its properties; the change goes out at the next move.
    RkPropertyList list;
    unit->mMaterialGroup[0].addProperties(list);
    // Setting through the property list goes through setDiffuseFactor, so the group is marked
    // changed.
    ASSERT_TRUE(list.findEntry("DiffuseFactor")->set(RkVec3{0.25f, 1, 0.5f}));
    expectGrouped("set as a property", {0.25f, 1, 0.5f});

    // After the materials are rebuilt, the group's factors must apply again.
    unit->setModel(unit->model()); // materials rebuilt from the model's records
    expectGrouped("the materials rebuilt", {0.25f, 1, 0.5f});
}

TEST(ModelConstraints, AConstrainedJointMovesTowardItsTargetByItsWeightAndItsChildrenFollow)
{
    ModelDrawStage stage;
    auto* unit = stage.add<uModel>(kSinger);
    auto* target = stage.add<uModel>(kSinger);
    ASSERT_TRUE(unit && target);
    target->mPos = {0, 3, -1};
    target->mQuat = rkQuatAxisAngle({0, 1, 0}, 1.5707963f);
    stage.frame(1);
    // A joint with a child: the child must keep its place relative to it.
    u32 joint = 0, child = 0;
    // Finds the first joint whose parent index is above 0. That parent is constrained and the
    // joint is the child checked.
    for (u32 i = 1; i < unit->joints().size() && !child; ++i)
        if (unit->joints()[i].mParent != mod::kNoJoint && unit->joints()[i].mParent > 0) {
            joint = unit->joints()[i].mParent;
            child = i;
        }
    ASSERT_NE(child, 0u);
    const RkMatrix44 posed = unit->joints()[joint].mWorld;

    uModel::Constraint* c = unit->constrainJoint(joint);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(unit->constrainJoint(joint), c) << "one constraint a joint";
    // An index equal to the joint count is refused.
    EXPECT_EQ(unit->constrainJoint(u32(unit->joints().size())), nullptr);
    c->setTarget(target);
    struct Case {
        const char* name;
        f32 weight;
        s32 targetJoint;
    } cases[] = {
        {"halfway to the target's own matrix", 0.5f, -1},
        {"onto the target's own matrix", 1.0f, -1},
        {"onto a joint of the target", 1.0f, target->joints().back().mNo},
        {"weight 0 keeps the pose", 0.0f, -1},
    };
    // Each case runs one frame. Translation must be lerped by the weight, and at weight 1 the axes
    // must point the target's way. The child's world matrix must equal its local matrix times the
    // parent's, so children are derived after the constraint.
    for (const Case& k : cases) {
        c->mWeight = k.weight;
        c->mTargetJoint = k.targetJoint;
        stage.frame(1);
        const RkMatrix44& to = target->getJointMatrix(k.targetJoint);
        const uModel::Joint& j = unit->joints()[joint];
        expectNear(j.mWorld.translation(), rkLerp(posed.translation(), to.translation(), k.weight), k.name);
        if (k.weight == 1.0f)
            for (int axis = 0; axis < 3; ++axis)
                expectNear(rkNormalize(j.mWorld.axis(axis)), rkNormalize(to.axis(axis)), k.name);
        const uModel::Joint& ch = unit->joints()[child];
        expectNear(ch.mWorld.translation(), (ch.mLocal * j.mWorld).translation(), k.name);
    }
    // Two frames after the kill, the joint is back at its unconstrained pose.
    target->kill(); // a target that is gone leaves the pose alone
    stage.frame(1);
    stage.frame(1);
    expectNear(unit->joints()[joint].mWorld.translation(), posed.translation(), "target deleted");
    unit->releaseConstraint(joint);
    EXPECT_EQ(unit->joints()[joint].mpConstraint, nullptr);
}

TEST(ActorModels, JointsFollowTheParentModelsJointsAndTheOffsetMovesTheModelOnly)
{
    ModelDrawStage stage;
    auto* parent = stage.add<uModel>(kSinger);
    auto* actor = stage.add<uActorModel>(kSinger);
    ASSERT_TRUE(parent && actor);
    parent->mPos = {2, 0, 0};
    actor->setParent(parent);
    actor->mPos = {0, 0, 1};
    actor->mQuat = rkQuatAxisAngle({0, 1, 0}, 1.5707963f);
    actor->mOffsetPos = {0, 0, 1}; // along the actor's own z: world +x after the turn
    stage.frame(1);
    expectNear(actor->mPos, {0, 0, 1}, "mPos stays");
    // Parent x 2, plus the actor's position (0,0,1), plus the offset turned to (1,0,0), gives
    // (3,0,1).
    expectNear(actor->worldMatrix().translation(), {3, 0, 1}, "offset along the unit's axes");

    const uModel::Joint& from = parent->joints().back();
    const u32 held = 1;
    actor->mConstraint.push_back({});
    actor->mConstraint.back().mParentJntNo = from.mNo;
    actor->mConstraint.back().mJntNo = actor->joints()[held].mNo;
    actor->mConstraint.push_back({});
    actor->mConstraint.back().mParentJntNo = from.mNo;
    actor->mConstraint.back().mJntNo = 250; // no such joint: skipped
    stage.frame(1);
    // The held joint takes the parent joint's position.
    expectNear(actor->joints()[held].mWorld.translation(), from.mWorld.translation(), "held joint");
    EXPECT_NE(actor->joints()[held].mpConstraint, nullptr);

    actor->mConstraint.clear();
    stage.frame(1);
    EXPECT_EQ(actor->joints()[held].mpConstraint, nullptr) << "constraints go with their entries";
}

TEST(ActorModels, TheMontageNumberPlaysThatMotionOfTheMontageInSlotZero)
{
    ModelDrawStage stage;
    auto* actor = stage.add<uActorModel>(kSinger);
    ASSERT_NE(actor, nullptr);
    auto* montage = stage.built.resources->getIfPresent<rMotionList>(kSinger);
    ASSERT_NE(montage, nullptr);
    RkPropertyList list;
    actor->addProperties(list);
    // Setting a number before any montage exists leaves slot 0 idle.
    ASSERT_TRUE(list.findEntry("mMontageNo")->set(s32(0))); // before the list: plays once it is there
    stage.frame(1);
    EXPECT_FALSE(actor->motionSlot(0)->playing());
    actor->setMontage(montage);
    stage.frame(1);
    // The list number sits in the high byte and the entry in the low byte, so entry 0 gives
    // kMontageList * 256.
    EXPECT_EQ(actor->motionSlot(0)->mMotionNo, s16(uActorModel::kMontageList * 256 + 0));
    EXPECT_TRUE(actor->motionSlot(0)->playing());
    // Setting -1 stops the montage.
    actor->setMontageNo(-1);
    stage.frame(1);
    EXPECT_FALSE(actor->motionSlot(0)->playing());
    stage.built.resources->release(montage);
}

} // namespace
