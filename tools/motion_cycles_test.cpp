// The generated motions: every cycle solves its legs, loops without a jump, keeps planted feet
// where they stand, and dance moves last their beats at the tempo; motion sources build lists.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/binary_view.h"
#include "model/motion_reader.h"
#include "tools/character_skeleton.h"
#include "tools/motion_cycles.h"
#include "tools/motion_key_encoder.h"
#include "tools/motion_source.h"

namespace {

// Builds a rig from the default character's skeleton. A failed build is reported but the rig is
// still returned, so later asserts show the cause.
MotionRig standardRig()
{
    const CharacterSkeleton skeleton = buildCharacterSkeleton(CharacterDescription{});
    std::vector<ModelSourceJoint> joints;
    for (const CharacterJoint& c : skeleton.joints)
        joints.push_back({c.number, c.parent, c.mirror, c.position, 0});
    MotionRig rig;
    std::string error;
    EXPECT_TRUE(rig.build(joints, error)) << error;
    return rig;
}

// Root translation and later channels match on channel alone, whatever joint number the track
// carries. Returns nullptr when nothing matches.
const MotionSourceTrack* findTrack(const MotionSource& m, u8 channel, u8 joint)
{
    for (const MotionSourceTrack& t : m.tracks)
        if (t.channel == channel && (t.joint == joint || channel >= lmt::CH_ROOT_TRANSLATION))
            return &t;
    return nullptr;
}

// Where ankle `side` stands on the path at frame f of a baked motion (its heading turning it).
RkVec3 ankleOnPath(const MotionRig& rig, const MotionSource& m, u32 side, u32 f)
{
    MotionRotations rotations;
    for (const MotionSourceTrack& t : m.tracks)
        if (t.channel == lmt::CH_ROTATION)
            rotations[t.joint] = {t.values[f].x, t.values[f].y, t.values[f].z, t.values[f].w};
    const MotionSourceTrack* pelvis = findTrack(m, lmt::CH_TRANSLATION, rig::PELVIS);
    std::vector<RkQuat> rotation;
    std::vector<RkVec3> position;
    // The pelvis track's value less its rest offset is the shift `forward` adds to the pelvis.
    rig.forward(rotations, pelvis->values[f].xyz() - rig.offset(rig::PELVIS), rotation, position);
    RkVec3 ankle = position[u32(rig.index(rig::side(rig::FOOT_L, side)))];
    // Root rotation and path: the path is walked step by step in the heading.
    RkQuat heading;
    RkVec3 place;
    const MotionSourceTrack* turn = findTrack(m, lmt::CH_ROOT_ROTATION, 0);
    const MotionSourceTrack* move = findTrack(m, lmt::CH_ROOT_TRANSLATION, 0);
    // Each frame's root step is turned by the previous frame's heading and added up, so a turning
    // motion walks a curve. With no turn track, `place` is just `move[f] - move[0]`.
    for (u32 i = 1; i <= f; ++i) {
        const RkQuat before = turn ? RkQuat{turn->values[i - 1].x, turn->values[i - 1].y, turn->values[i - 1].z,
                                            turn->values[i - 1].w}
                                   : RkQuat::identity();
        if (move)
            place += rkRotate(move->values[i].xyz() - move->values[i - 1].xyz(), before);
    }
    if (turn)
        heading = {turn->values[f].x, turn->values[f].y, turn->values[f].z, turn->values[f].w};
    return place + rkRotate(ankle, heading);
}

TEST(MotionCycles, EveryCycleReachesItsFeetAndLoopsWithoutAJump)
{
    const MotionRig rig = standardRig();
    for (const std::string& name : motionCycleNames()) {
        SCOPED_TRACE(name);
        MotionCycle cycle;
        std::string error;
        ASSERT_TRUE(makeMotionCycle(name, {}, rig, cycle, error)) << error;
        // Starts at 1, so the check below passes only if `bakeMotion` writes a smaller miss.
        f32 miss = 1;
        const MotionSource m = bakeMotion(rig, cycle, &miss);
        EXPECT_LT(miss, 0.002f) << "a foot the legs cannot reach";
        // A negative loop frame marks a motion that plays once, so there is no seam to check.
        if (m.loopFrame < 0)
            continue;
        for (const MotionSourceTrack& t : m.tracks) {
            if (t.channel == lmt::CH_ROTATION) {
                // The loop frame's value must match the end value, which is where the loop comes
                // back to.
                const RkVec4 a = t.values[u32(m.loopFrame)], b = t.values.back();
                EXPECT_LT(rotationAngle({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}), 1e-3f) << "joint " << int(t.joint);
            } else if (t.channel == lmt::CH_TRANSLATION) {
                EXPECT_LT(rkDistance(t.values[u32(m.loopFrame)].xyz(), t.values.back().xyz()), 1e-4f);
            }
        }
    }
}

TEST(MotionCycles, PlantedFeetDoNotSlide)
{
    const MotionRig rig = standardRig();
    for (const char* name : {"walk", "run", "turn", "idle", "bow", "twist", "spin"}) {
        SCOPED_TRACE(name);
        MotionCycle cycle;
        std::string error;
        ASSERT_TRUE(makeMotionCycle(name, {}, rig, cycle, error)) << error;
        const MotionSource m = bakeMotion(rig, cycle);
        // A foot whose height stays on the ground between two frames must not move along it.
        u32 planted = 0;
        for (u32 side = 0; side < 2; ++side)
            for (u32 f = 0; f + 1 <= m.frameCount; ++f) {
                const RkVec3 a = ankleOnPath(rig, m, side, f), b = ankleOnPath(rig, m, side, f + 1);
                // A foot counts as planted when it is at or below its rest height (plus 1e-4) on
                // both frames of the pair.
                const f32 ground = rig.bind(rig::side(rig::FOOT_L, side)).y + 1e-4f;
                if (a.y > ground || b.y > ground)
                    continue;
                ++planted;
                // Only horizontal motion counts as sliding; lifting or lowering the foot does not.
                const f32 slide = std::hypot(b.x - a.x, b.z - a.z);
                EXPECT_LT(slide, 0.002f) << "side " << side << ", frame " << f;
            }
        // Over two sides, at least a third of `frameCount` pairs must be planted, so a motion with
        // its feet always lifted cannot pass by checking nothing.
        EXPECT_GT(planted, m.frameCount / 3);
    }
}

TEST(MotionCycles, DanceMovesLastTheirBeatsAtTheTempo)
{
    const MotionRig rig = standardRig();
    const struct {
        f32 tempo;
        u32 beats, frames;
    } kTempos[] = {{120, 4, 60}, {100, 4, 72}, {128, 8, 113}, {90, 2, 40}};
    for (const auto& t : kTempos) {
        CycleSettings s;
        s.tempo = t.tempo;
        s.beats = t.beats;
        MotionCycle cycle;
        std::string error;
        ASSERT_TRUE(makeMotionCycle("bounce", s, rig, cycle, error)) << error;
        EXPECT_EQ(cycle.frames, t.frames) << t.tempo << " bpm";
    }
    CycleSettings bad;
    // A tempo of 1000 is refused for `sway`, and the unknown name `moonwalk` is refused as well.
    bad.tempo = 1000;
    MotionCycle cycle;
    std::string error;
    EXPECT_FALSE(makeMotionCycle("sway", bad, rig, cycle, error));
    EXPECT_FALSE(makeMotionCycle("moonwalk", {}, rig, cycle, error));
}

TEST(MotionSource, KeyedPosesBuildAListTheLoaderReads)
{
    const std::string text = R"(
        tempo 100
        motion 3 keyed frames 30 loop 0
          key 0  joint 11 rotate 0 0 -40 ease inout
          key 30 joint 11 rotate 0 0 -40
          key 15 joint 12 rotate -60 0 0
          key 0  root position 0 0 0 yaw 0
          key 30 root position 0 0 1.5
          plant
          event 1 4 10
        motion 4 bounce beats 2
    )";
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(buildMotionListSource(text, nullptr, bytes, error)) << error;
    std::vector<std::unique_ptr<MotionData>> motions;
    // The reader returns an empty message on success.
    ASSERT_EQ(rkReadMotionList(RkBinaryView(bytes), motions), "");
    // The list has five slots; motions 3 and 4 must be filled.
    ASSERT_EQ(motions.size(), 5u);
    ASSERT_TRUE(motions[3] && motions[4]);
    EXPECT_EQ(motions[3]->frameCount, 30u);
    // The root's last key puts it 1.5 forward in z.
    EXPECT_NEAR(motions[3]->rootTrans.z, 1.5f, 1e-5f);
    // `event 1 4 10` gives sequence 1 a single entry.
    EXPECT_EQ(motions[3]->sequences[1].size(), 1u);
    // 2 × 1800 / 100 = 36 frames.
    EXPECT_EQ(motions[4]->frameCount, 36u) << "two beats at 100 a minute";

    const struct {
        const char* text;
        const char* message;
    } kBad[] = {
        {"key 0 root yaw 0", "line 1: \"key\" belongs to a motion"},
        {"motion 1 keyed loop 0", "needs \"frames\""},
        {"motion 1 keyed frames 10 loop 10", "loop frame"},
        {"motion 1 walk\nmotion 1 run", "line 2: motion 1 is given twice"},
        {"motion 1 keyed frames 10\nkey 5 joint 4 rotate 0 0 0\nkey 5 joint 4 rotate 0 1 0", "rising frames"},
        {"motion 1 keyed frames 10\nkey 5 joint 4 position 0 1 0", "only the pelvis"},
        {"motion 1 walk\nplant", "belongs to keyed motions"},
        {"skeleton nativePC/none.chr.txt\nmotion 0 idle", "no character source"},
        {"motion 300 idle", "0 to 255"},
    };
    // Each bad text must fail, and its error must contain the expected message.
    for (const auto& b : kBad) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(buildMotionListSource(b.text, nullptr, bytes, error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

} // namespace
