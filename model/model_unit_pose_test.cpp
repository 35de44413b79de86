// The model unit's pose adjustment: the joint solvers as motions set them, and the waist.
#include <gtest/gtest.h>

#include <cmath>

#include "model/model_unit.h"
#include "model/motion_slot.h"
#include "model/motion_testing.h"

namespace {

void expectNear(const RkVec3& actual, const RkVec3& expected, const char* what, f32 tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A chain of joints 0-4 standing up the y axis, 0.1 apart. A motion gives joint 1 the solver
// kind and the chain's target joint (3, or 4 for the kinds that claim three joints) a
// translation: the chain (bones of 0.1 from y 0.1) solves toward that point in the unit's space.
struct SolverCase {
    const char* name;
    u8 kind;
    RkVec3 target;
    RkVec4 basePlane;
    RkVec3 middle;   // joint 2 after solving
    RkVec3 end;      // joint 3
    u8 targetJoint = 3;
};

// Reaching 0.12 with bones of 0.1: the middle 0.06 along the line, 0.08 across it toward the
// pole (hand-computed); 0.15: 0.075 along, 0.06614 across.
const f32 kR = std::sqrt(0.5f);
const SolverCase kSolverCases[] = {
    {"C 7: pole left and forward", 7, {0, 0.22f, 0}, {0, 1, 0, -9}, {0.08f * kR, 0.16f, 0.08f * kR}, {0, 0.22f, 0}},
    {"C 10: pole right and back", 10, {0, 0.22f, 0}, {0, 1, 0, -9}, {-0.08f * kR, 0.16f, -0.08f * kR}, {0, 0.22f, 0}},
    {"I 29: toward the upper joint's +x", 29, {0, 0.22f, 0}, {0, 1, 0, -9}, {0.08f, 0.16f, 0}, {0, 0.22f, 0}},
    {"I 34: toward its -z", 34, {0, 0.22f, 0}, {0, 1, 0, -9}, {0, 0.16f, -0.08f}, {0, 0.22f, 0}},
    {"A 3: a leg reaches its target", 3, {0, 0.22f, 0}, {0, 1, 0, -9}, {0.08f * 0.1483f, 0.16f, 0.08f * 0.9889f},
     {0, 0.22f, 0}},
    {"A 3: the ankle kept on the plane", 3, {0, 0.22f, 0}, {0, 1, 0, 0.25f},
     {0.06614f * 0.1483f, 0.175f, 0.06614f * 0.9889f}, {0, 0.25f, 0}},
    {"B 5: reaching an aim point, elbow left and back", 5, {0, 0.22f, 0}, {0, 1, 0, -9},
     {0.08f * kR, 0.16f, -0.08f * kR}, {0, 0.22f, 0}},
    {"D 11: the toe reaches, the foot keeps its direction", 11, {0, 0.32f, 0}, {0, 1, 0, -9},
     {0.08f * 0.1483f, 0.16f, 0.08f * 0.9889f}, {0, 0.22f, 0}, 4},
    {"D 11: the ankle kept on the plane", 11, {0, 0.32f, 0}, {0, 1, 0, 0.25f},
     {0.06614f * 0.1483f, 0.175f, 0.06614f * 0.9889f}, {0, 0.25f, 0}, 4},
};

// Kinds 13-16 turn joint 1 (a clavicle) by a quarter of the turn that would point its chain's
// end (0.3 above it) at the target, then solve 2 -> 3 -> 4 to reach it: the target 0.2 up and
// 0.1 forward is atan(0.5) = 0.46365 away, a quarter is 0.11591 about +x.
struct ClavicleCase {
    const char* name;
    u8 kind;
};
const ClavicleCase kClavicleCases[] = {{"E 13", 13}, {"E 14", 14}, {"F 15", 15}, {"F 16", 16}};

MotionSource solverMotion(u8 kind, const RkVec3& target, u8 targetJoint = 3)
{
    MotionSource m;
    m.frameCount = 2;
    m.loopFrame = 0;
    MotionSourceTrack solver = motionTrack(lmt::CH_ROTATION, 1, 2, [](f32) { return RkVec4(0, 0, 0, 1); });
    solver.kind = kind;
    const MotionSourceTrack point =
        motionTrack(lmt::CH_TRANSLATION, targetJoint, 2, [target](f32) { return RkVec4(target, 0.0f); });
    m.tracks = {solver, point};
    return m;
}

TEST(ModelPose, SolversMoveTheChainTowardTheMotionsTarget)
{
    rModel model;
    loadChainModel(model, {0, 1, 2, 3, 4});
    for (const SolverCase& c : kSolverCases) {
        MotionUnit played(model, {solverMotion(c.kind, c.target, c.targetJoint)});
        uModel& unit = played.unit;
        unit.mBasePlane = c.basePlane;
        ASSERT_TRUE(unit.playMotion(0, 0)) << c.name;
        unit.move();
        expectNear(unit.getJointMatrix(2).translation(), c.middle, c.name);
        expectNear(unit.getJointMatrix(3).translation(), c.end, c.name);
        // The joint after the target follows it: bones keep their lengths.
        EXPECT_NEAR(rkDistance(unit.getJointMatrix(4).translation(), unit.getJointMatrix(3).translation()), 0.1f,
                    1e-4f)
            << c.name;
        // The motion's own pose is left for the next blend: the target joint still holds its
        // point, an aiming target as its direction and distance from the solver joint (at y 0.1).
        const uModel::Joint& target = unit.joints()[model.jointIndex(c.targetJoint)];
        if (target.mType == 20)
            expectNear(target.mTrans * target.mLength + RkVec3{0, 0.1f, 0}, c.target, c.name, 1e-4f);
        else
            expectNear(target.mTrans, c.target, c.name, 1e-4f);

        // Moved and turned, the unit carries the solved chain along (the plane stays in the world).
        unit.mPos = {5, 0, 2};
        unit.mQuat = rkQuatAxisAngle({0, 1, 0}, kRkPi / 2);
        unit.mBasePlane = {0, 1, 0, -9};
        unit.updateLocalMatrix();
        unit.updateWorldMatrix();
        if (c.basePlane.w < 0) {
            expectNear(unit.getJointMatrix(2).translation(), rkRotate(c.middle, unit.mQuat) + unit.mPos, c.name);
        }
    }
}

TEST(ModelPose, SolversNeedATargetFromThePlayingMotions)
{
    rModel model;
    loadChainModel(model, {0, 1, 2, 3, 4});
    // A plain motion after the solver's: joint 1 keeps kind 7, but nothing gives joint 3 a
    // target, so the chain stands as posed. A leg (kind 3) without a target still keeps its
    // ankle above the plane.
    MotionSource plain;
    plain.frameCount = 2;
    plain.loopFrame = 0;
    plain.tracks = {motionTrack(lmt::CH_ROTATION, 1, 2, [](f32) { return RkVec4(0, 0, 0, 1); })};
    struct Case {
        const char* name;
        u8 kind;
        RkVec4 plane;
        RkVec3 end;
    };
    const Case cases[] = {
        {"two-bone without a target", 7, {0, 1, 0, 0.5f}, {0, 0.3f, 0}},
        {"leg without a target, above the plane", 3, {0, 1, 0, 0.25f}, {0, 0.3f, 0}},
        // The plane x = 0.05 pushes the ankle to (0.05, 0.3, 0), past the leg's reach of 0.2
        // from (0, 0.1, 0): it stretches that way, to (0.1, 0.4, 0) / sqrt(4.25) + (0, 0.1, 0).
        {"leg without a target, pushed by the plane", 3, {1, 0, 0, 0.05f}, {0.04851f, 0.29403f, 0}},
    };
    for (const Case& c : cases) {
        MotionUnit played(model, {solverMotion(c.kind, {0.05f, 0.22f, 0}), plain});
        uModel& unit = played.unit;
        unit.mBasePlane = c.plane;
        ASSERT_TRUE(unit.playMotion(0, 0));
        unit.move();
        ASSERT_TRUE(unit.playMotion(0, 1));
        for (u32 i = 0; i < 12; ++i) // past the blend-in
            unit.move();
        EXPECT_EQ(unit.joints()[1].mType, c.kind) << c.name;
        expectNear(unit.getJointMatrix(3).translation(), c.end, c.name);
    }
}

TEST(ModelPose, AimPointsBlendByDirectionAndDistance)
{
    // Two slots aim the arm (kind 21, from joint 1 at y 0.1) 0.12 straight up and 0.12 to +x;
    // half and half they aim 0.12 along the diagonal, where blending the points would aim only
    // 0.085 away.
    rModel model;
    loadChainModel(model, {0, 1, 2, 3});
    MotionUnit played(model, {solverMotion(21, {0, 0.22f, 0}), solverMotion(21, {0.12f, 0.1f, 0})});
    uModel& unit = played.unit;
    ASSERT_TRUE(unit.playMotion(0, 0));
    ASSERT_TRUE(unit.playMotion(1, 1));
    unit.motionSlot(1)->mBlend = 0.5f;
    unit.move();
    expectNear(unit.getJointMatrix(3).translation(), {0.12f * kR, 0.1f + 0.12f * kR, 0}, "blended aim");
}

TEST(ModelPose, ClavicleTakesAShareAndTheArmReaches)
{
    rModel model;
    loadChainModel(model, {0, 1, 2, 3, 4});
    const RkVec3 target{0, 0.3f, 0.1f};
    const f32 share = 0.11591f;
    for (const ClavicleCase& c : kClavicleCases) {
        MotionUnit played(model, {solverMotion(c.kind, target, 4)});
        uModel& unit = played.unit;
        ASSERT_TRUE(unit.playMotion(0, 0)) << c.name;
        unit.move();
        expectNear(unit.getJointMatrix(2).translation(), {0, 0.1f + 0.1f * std::cos(share), 0.1f * std::sin(share)},
                   c.name, 1e-4f);
        expectNear(unit.getJointMatrix(4).translation(), target, c.name);
    }
}

TEST(ModelPose, TwistHelpersRollByHalfTheirNeighboursTwist)
{
    rModel model;
    loadChainModel(model, {0, 1, 2});
    struct Twist {
        const char* name;
        u8 kind;
        u8 twisted;     // the joint the motion turns by 0.6 about x
        f32 jointAngle; // joint 1's turn about x in the unit's space
    };
    const Twist twists[] = {
        {"23: half its child's twist about +x", 23, 2, 0.3f},
        {"26: about -x the same", 26, 2, 0.3f},
        {"24: the child's turn has no twist about +y", 24, 2, 0.0f},
        {"35: half its parent's, on top of the parent's own", 35, 0, 0.9f},
    };
    for (const Twist& t : twists) {
        MotionSource m;
        m.frameCount = 2;
        m.loopFrame = 0;
        MotionSourceTrack helper = motionTrack(lmt::CH_ROTATION, 1, 2, [](f32) { return RkVec4(0, 0, 0, 1); });
        helper.kind = t.kind;
        const MotionSourceTrack turn = motionTrack(
            lmt::CH_ROTATION, t.twisted, 2, [](f32) { return quatValue(rkQuatAxisAngle({1, 0, 0}, 0.6f)); });
        m.tracks = {helper, turn};
        MotionUnit played(model, {m});
        uModel& unit = played.unit;
        ASSERT_TRUE(unit.playMotion(0, 0)) << t.name;
        unit.move();
        expectNear(unit.getJointMatrix(1).axis(1), {0, std::cos(t.jointAngle), std::sin(t.jointAngle)}, t.name, 1e-4f);
    }
}

TEST(ModelPose, MirrorJointsCopyTheirMirrorsRotation)
{
    rModel model;
    loadChainModel(model, {0, 1, 2}, {-1, 2, 1});
    const RkQuat turn = rkQuatAxisAngle({1, 1, 0}, 0.5f);
    struct Mirror {
        u8 kind;
        RkQuat local; // joint 2's rotation
    };
    const Mirror mirrors[] = {{42, {turn.x, -turn.y, -turn.z, turn.w}}, {43, turn}};
    for (const Mirror& c : mirrors) {
        MotionSource m;
        m.frameCount = 2;
        m.loopFrame = 0;
        MotionSourceTrack mirror = motionTrack(lmt::CH_ROTATION, 2, 2, [](f32) { return RkVec4(0, 0, 0, 1); });
        mirror.kind = c.kind;
        m.tracks = {motionTrack(lmt::CH_ROTATION, 1, 2, [turn](f32) { return quatValue(turn); }), mirror};
        MotionUnit played(model, {m});
        uModel& unit = played.unit;
        ASSERT_TRUE(unit.playMotion(0, 0));
        unit.move();
        const RkMatrix44 expected = rkQuatToMatrix(c.local * turn);
        for (int r = 0; r < 3; ++r)
            expectNear(unit.getJointMatrix(2).axis(r), expected.axis(r), c.kind == 42 ? "42 mirrored" : "43 copied",
                       1e-4f);
    }
}

TEST(ModelPose, LookAtTurnsTheJointTowardItsTarget)
{
    rModel model;
    loadChainModel(model, {0, 1, 2, 3});
    struct Look {
        const char* name;
        u8 kind;
        RkVec3 target;
        RkVec3 forward; // joint 1's aim axis after the turn
    };
    // Kind 18 aims its -z, 17 its +z (and shares the turn with the next joint).
    const Look looks[] = {
        {"18: an eighth turn", 18, {1, 0.1f, -1}, {kR, 0, -kR}},
        {"18: beyond the limit of 1.4 radians", 18, {0, 0.1f, 1}, {std::sin(1.4f), 0, -std::cos(1.4f)}},
        {"17: the neck takes half, the head the rest", 17, {-1, 0.2f, 1}, {-std::sin(kRkPi / 8), 0, std::cos(kRkPi / 8)}},
    };
    for (const Look& l : looks) {
        MotionSource m = solverMotion(l.kind, l.target);
        MotionUnit played(model, {m});
        uModel& unit = played.unit;
        ASSERT_TRUE(unit.playMotion(0, 0));
        unit.move();
        const f32 sign = l.kind == 18 ? -1.0f : 1.0f;
        expectNear(rkNormalize(unit.getJointMatrix(1).axis(2)) * sign, l.forward, l.name);
        if (l.kind == 17) {
            const RkVec3 head = unit.getJointMatrix(2).translation();
            expectNear(rkNormalize(unit.getJointMatrix(2).axis(2)), rkNormalize(l.target - head), l.name);
        }
    }
}

TEST(ModelPose, WaistMovesTowardItsTargetNeverPastIt)
{
    struct Waist {
        const char* name;
        f32 start, speed;
        f32 after[4]; // mWaistAdjust after each move
    };
    // A slope whose normal is (0, 0.8, 0.6): tilt 0.2, through the straight curve x 0.5 less the
    // offset 0.02: the target is 0.08.
    const Waist waists[] = {
        {"speed 0 never moves", 0.3f, 0, {0.3f, 0.3f, 0.3f, 0.3f}},
        {"up in steps, stopping at the target", 0, 0.03f, {0.03f, 0.06f, 0.08f, 0.08f}},
        {"down in steps", 0.2f, 0.05f, {0.15f, 0.1f, 0.08f, 0.08f}},
    };
    rModel model;
    loadChainModel(model, {0, 1});
    for (const Waist& w : waists) {
        uModel unit;
        unit.setModel(&model);
        unit.mBasePlane = {0, 0.8f, 0.6f, 0};
        unit.mWaistAdjustFactor = 0.5f;
        unit.mWaistOffset = 0.02f;
        unit.mWaistAdjust = w.start;
        unit.mWaistAdjustSpeed = w.speed;
        for (f32 expected : w.after) {
            unit.move();
            EXPECT_NEAR(unit.mWaistAdjust, expected, 1e-5f) << w.name;
            // The root joint sinks by it.
            EXPECT_NEAR(unit.getJointMatrix(0).translation().y, -expected, 1e-5f) << w.name;
        }
        unit.setModel(nullptr);
    }
}

} // namespace
