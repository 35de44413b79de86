// Motion slot timing (frames, loops, ends, blend weights, events) and what the unit makes of
// it: root movement carried across loops and the joint kinds a motion's solvers claim.
#include <gtest/gtest.h>

#include "model/motion_player.h"
#include "model/motion_testing.h"

namespace {

using Motion = uModel::Motion;

// 30 frames; the loop runs from frame 10. Events on sequence track 0: bit 1 for frames 0-4,
// bit 2 for 5-14, bit 4 for 15-29.
MotionData loopingData(s32 loopFrame = 10)
{
    MotionData m;
    m.frameCount = 30;
    m.loopFrame = loopFrame;
    m.sequences[0] = {{1, 5}, {2, 10}, {4, 15}};
    return m;
}

struct Step {
    const char* name;
    s32 loopFrame;
    f32 from;
    f32 step;
    f32 speed;
    f32 frame;     // after the move
    bool crossed;
    bool atEnd;
    u32 events;    // sequence track 0 this move
};

const Step kSteps[] = {
    {"inside the loop", 10, 12, 1, 1, 13, false, false, 2},
    {"onto the last frame", 10, 28, 1, 1, 29, false, false, 4},
    {"onto the loop's end", 10, 29, 1, 1, 10, true, false, 4 | 2},
    {"past the loop's end", 10, 29.5f, 2, 1, 11.5f, true, false, 4 | 2},
    {"many loops in one step", 10, 5, 100, 1, 25, true, false, 2 | 4},
    {"half speed", 10, 29.75f, 1, 0.5f, 10.25f, true, false, 4 | 2},
    {"backward inside the loop", 10, 12, 1, -1, 11, false, false, 2},
    {"backward round the loop", 10, 10.5f, 1, -1, 29.5f, true, false, 2 | 4},
    {"backward in the lead-in stops at 0", 10, 5, 10, -1, 0, true, true, 1 | 2},
    {"once: up to the last frame", -1, 27, 1, 1, 28, false, false, 4},
    {"once: stops at the last frame", -1, 28, 5, 1, 29, true, true, 4},
    {"once: backward stops at 0", -1, 3, 5, -1, 0, true, true, 1},
    {"paused by a speed of 0", 10, 7, 1, 0, 7, false, false, 2},
};

TEST(MotionSlot, FramesLoopsAndEndsOverALoopBoundary)
{
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.name);
        const MotionData data = loopingData(s.loopFrame);
        Motion slot;
        slot.start(&data, 0);
        slot.mFrame = s.from;
        slot.mSpeed = s.speed;
        slot.advance(s.step);
        EXPECT_FLOAT_EQ(slot.mFrame, s.frame);
        EXPECT_EQ(bool(slot.mState & Motion::STATE_CROSSED), s.crossed);
        EXPECT_EQ(bool(slot.mState & Motion::STATE_END), s.atEnd);
        EXPECT_EQ(slot.mSequence[0], s.events);
    }
}

TEST(MotionSlot, EditedLoopsAndBadStepsNeverHangOrLeaveTheMotion)
{
    const MotionData data = loopingData();
    Motion slot;
    slot.start(&data, 0);
    // A loop frame edited past the frame count plays the last frame as a loop of one.
    slot.mLoopFrame = 500;
    slot.mFrame = 29;
    slot.advance(3e9f);
    EXPECT_GE(slot.mFrame, 29.0f);
    EXPECT_LT(slot.mFrame, 30.0f);
    slot.mLoopFrame = 10;
    for (f32 step : {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f}) {
        slot.advance(step);
        EXPECT_GE(slot.sampleFrame(), 0.0f);
        EXPECT_LT(slot.sampleFrame(), 30.0f);
    }
}

TEST(MotionSlot, BlendsInAlongItsCurveAndFadesOut)
{
    const MotionData data = loopingData();
    Motion slot;
    slot.start(&data, 0);
    EXPECT_EQ(slot.interWeight(), 0.0f) << "a slot that played nothing does not blend in";
    slot.start(&data, 1);
    EXPECT_EQ(slot.interWeight(), 1.0f);
    // The linear curve: 9/10 after one frame, 4/10 after six, nothing after ten.
    const struct {
        u32 moves;
        f32 weight;
    } kWeights[] = {{1, 0.9f}, {5, 0.4f}, {4, 0.0f}};
    for (const auto& w : kWeights) {
        for (u32 i = 0; i < w.moves; ++i)
            slot.advance(1);
        EXPECT_NEAR(slot.interWeight(), w.weight, 1e-6f);
    }
    // Slow at both ends: still above the halfway weight after a quarter of the frames.
    slot.mInterCurve = {0, 1};
    slot.start(&data, 2);
    slot.advance(2.5f);
    EXPECT_GT(slot.interWeight(), 0.75f);

    slot.fadeOut(4);
    slot.advance(2);
    EXPECT_NEAR(slot.weight(), 0.5f, 1e-6f);
    slot.advance(2);
    EXPECT_FALSE(slot.playing());
    EXPECT_EQ(slot.mMotionNo, -1);
}

// A motion whose root walks 0.1 a frame along x and turns 3 degrees a frame, looping from 10.
MotionSource walkingRoot(bool turn)
{
    MotionSource m;
    m.frameCount = 30;
    m.loopFrame = 10;
    m.rootTrans = {2, 0, 0};
    m.tracks.push_back(
        motionTrack(lmt::CH_ROOT_TRANSLATION, 0, 30, [](f32 f) { return RkVec4(0.1f * f, 0, 0, 0); }));
    if (turn) {
        const f32 perFrame = 3 * kRkPi / 180;
        m.rootQuat = rkQuatAxisAngle({0, 1, 0}, 20 * perFrame);
        m.tracks.push_back(motionTrack(lmt::CH_ROOT_ROTATION, 0, 30, [perFrame](f32 f) {
            return quatValue(rkQuatAxisAngle({0, 1, 0}, perFrame * f));
        }));
    }
    return m;
}

TEST(MotionPlayback, RootMotionCarriesOnAcrossLoops)
{
    rModel model;
    loadChainModel(model, {0, 1, 2});
    MotionUnit played(model, {walkingRoot(false), walkingRoot(true)});
    uModel& unit = played.unit;

    ASSERT_TRUE(unit.playMotion(0, 0));
    for (u32 i = 0; i < 75; ++i) // two passes over the loop's end
        unit.move();
    EXPECT_NEAR(unit.mPos.x, 7.5f, 1e-3f);
    EXPECT_NEAR(unit.motionSlot(0)->mFrame, 15.0f, 1e-4f);

    // Turning as it walks: the unit goes round a circle, 120 degrees per 40 frames.
    unit.mPos = {};
    unit.mQuat = RkQuat::identity();
    ASSERT_TRUE(unit.playMotion(0, 1));
    unit.mDeltaTime = 2;
    for (u32 i = 0; i < 20; ++i)
        unit.move();
    const RkQuat expected = rkQuatAxisAngle({0, 1, 0}, 120 * kRkPi / 180);
    EXPECT_GT(std::fabs(rkDot(unit.mQuat, expected)), 0.99999f);
    // 40 steps of 0.1 turning 3 degrees each: a chord of a circle of radius 0.1 / (2 sin 1.5 deg).
    const f32 radius = 0.1f / (2 * std::sin(1.5f * kRkPi / 180));
    EXPECT_NEAR(rkLength(unit.mPos), 2 * radius * std::sin(60 * kRkPi / 180), 0.02f);
}

TEST(MotionPlayback, SolverKindsClaimOnlyJointsTheModelHas)
{
    // Numbers 250-255 and 0-2; 3 is missing.
    rModel model;
    loadChainModel(model, {0, 1, 2, 250, 251, 252, 253, 254, 255});
    MotionSource m;
    m.frameCount = 2;
    m.loopFrame = 0;
    auto still = [](f32) { return RkVec4(0, 0, 0, 1); };
    MotionSourceTrack solver = motionTrack(lmt::CH_ROTATION, 253, 2, still);
    solver.kind = 11; // claims +1, +2 (kind 2) and +3 (kind 19): 254, 255 and "256"
    MotionSourceTrack leg = motionTrack(lmt::CH_ROTATION, 0, 2, still);
    leg.kind = 3;     // claims 1, 2 and the missing 3
    MotionSourceTrack translation = motionTrack(lmt::CH_TRANSLATION, 0, 2, [](f32) { return RkVec4(); });
    translation.weight = 0.25f;
    MotionSourceTrack claimed = motionTrack(lmt::CH_ROTATION, 1, 2, still);
    m.tracks = {solver, leg, translation, claimed};
    MotionUnit played(model, {m});
    uModel& unit = played.unit;
    ASSERT_TRUE(unit.playMotion(0, 0));
    const auto kindOf = [&](u32 number) { return unit.joints()[model.jointIndex(number)].mType; };
    EXPECT_EQ(kindOf(253), 11);
    EXPECT_EQ(kindOf(254), 2);
    EXPECT_EQ(kindOf(255), 2);
    EXPECT_EQ(kindOf(0), 3);
    EXPECT_EQ(kindOf(1), 2);
    EXPECT_EQ(kindOf(2), 19);
    for (const Motion::Binding& b : unit.motionSlot(0)->bindings()) {
        if (b.joint == model.jointIndex(1)) {
            EXPECT_EQ(b.weight, 0.25f) << "a claimed joint takes its solver's translation weight";
        }
    }
    unit.move();
}

TEST(MotionPlayback, AMotionStartedOverAnotherBlendsInOverTenFrames)
{
    // Walk holds joint 1 at -0.5 radians about z, run at +0.5; run starts in the slot walk plays
    // in. The joint goes from walk's pose to run's along the linear curve, quaternions blended
    // linearly: after n frames run has weight n / 10, at an angle of -0.5 + 2 atan(t sin 0.5 /
    // ((1 - t) + t cos 0.5)) for t = n / 10.
    rModel model;
    loadChainModel(model, {0, 1});
    const auto held = [](f32 angle) {
        MotionSource m;
        m.frameCount = 10;
        m.loopFrame = 0;
        m.tracks = {motionTrack(lmt::CH_ROTATION, 1, 10,
                                [angle](f32) { return quatValue(rkQuatAxisAngle({0, 0, 1}, angle)); })};
        return m;
    };
    MotionUnit played(model, {held(-0.5f), held(0.5f)});
    uModel& unit = played.unit;
    ASSERT_TRUE(unit.playMotion(0, 0));
    unit.move();
    ASSERT_TRUE(unit.playMotion(0, 1));
    const struct {
        u32 frames; // since run started
        f32 angle;
    } kAngles[] = {{1, -0.40300f}, {3, -0.20357f}, {5, 0.0f}, {10, 0.5f}, {12, 0.5f}};
    u32 frames = 0;
    for (const auto& a : kAngles) {
        for (; frames < a.frames; ++frames)
            unit.move();
        const RkQuat& q = unit.joints()[1].mQuat;
        EXPECT_NEAR(2 * std::atan2(q.z, q.w), a.angle, 1e-4f) << a.frames << " frames";
    }
}

TEST(MotionPlayback, SlotsBlendJointsTowardTheirSamples)
{
    rModel model;
    loadChainModel(model, {0, 1});
    const f32 angle = 1.0f;
    auto turned = [angle](f32) { return quatValue(rkQuatAxisAngle({0, 0, 1}, angle)); };
    MotionSource a;
    a.frameCount = 10;
    a.loopFrame = 0;
    a.tracks = {motionTrack(lmt::CH_ROTATION, 1, 10, turned),
                motionTrack(lmt::CH_TRANSLATION, 1, 10, [](f32) { return RkVec4(0, 1, 0, 0); })};
    MotionSource b = a;
    b.tracks[0] = motionTrack(lmt::CH_ROTATION, 1, 10, [](f32) { return RkVec4(0, 0, 0, 1); });
    b.tracks[0].weight = 0.5f;
    b.tracks[1] = motionTrack(lmt::CH_TRANSLATION, 1, 10, [](f32) { return RkVec4(0, 3, 0, 0); });
    MotionUnit played(model, {a, b});
    uModel& unit = played.unit;
    ASSERT_TRUE(unit.playMotion(0, 0));
    ASSERT_TRUE(unit.playMotion(1, 1));
    unit.motionSlot(1)->mBlend = 0.5f;
    unit.move();
    const uModel::Joint& j = unit.joints()[1];
    // Rotation: a quarter of the way back from 1 radian (weight 0.5 x blend 0.5), normalised.
    const RkQuat want = rkNlerp(rkQuatAxisAngle({0, 0, 1}, angle), RkQuat::identity(), 0.25f);
    EXPECT_GT(std::fabs(rkDot(j.mQuat, want)), 0.99999f);
    // Translation: the track's weight of 1 x blend 0.5, from 1 toward 3.
    EXPECT_NEAR(j.mTrans.y, 2.0f, 1e-5f);
    // Root only on slot 0 leaves the joints alone.
    unit.joints()[1].mTrans = {};
    unit.motionSlot(0)->mAttr |= Motion::ATTR_ROOT_ONLY;
    unit.move();
    EXPECT_EQ(unit.joints()[1].mTrans.y, 0.0f);
}

} // namespace
