/*
 * Samples the cycle at every whole frame from 0 to `frames` inclusive and solves the legs of each
 * sample that asks for it, so the solved knee and hip rotations join the pose's own. It then
 * builds one rotation track per joint the rig has and some sample rotates, one pelvis translation
 * track, and root translation and rotation tracks. The root tracks are kept only when they change.
 */
#include "tools/motion_bake.h"

#include <algorithm>
#include <set>

namespace {

RkVec4 value(const RkQuat& q) { return {q.x, q.y, q.z, q.w}; }

} // namespace

MotionSource bakeMotion(const MotionRig& rig, const MotionCycle& cycle, f32* miss)
{
    // Zero frames would give a single sample, so at least two are taken.
    const u32 frames = std::max(cycle.frames, 1u);
    std::vector<MotionPose> poses;
    std::set<u8> animated;
    f32 worst = 0;
    for (u32 f = 0; f <= frames; ++f) {
        MotionPose pose = cycle.pose(f32(f));
        if (pose.solveFeet) {
            // Undoing the root's heading puts the ankle target in the character's own frame,
            // relative to the root.
            const RkQuat heading = rig::yaw(-pose.rootYaw);
            for (u32 s = 0; s < 2; ++s) {
                const RkVec3 ankle = rkRotate(pose.ankle[s] - pose.rootPosition, heading);
                const RkQuat foot = rig::pitch(pose.footPitch[s]) * rig::yaw(pose.footYaw[s] - pose.rootYaw);
                worst = std::max(worst, rig.solveLeg(s, ankle, foot, pose.pelvisShift, pose.rotations));
            }
        }
        // Joints the rig lacks get no track; the set keeps each joint once and in order.
        for (const auto& [number, q] : pose.rotations)
            if (rig.has(number))
                animated.insert(number);
        poses.push_back(std::move(pose));
    }
    if (miss)
        *miss = worst;

    MotionSource m;
    m.frameCount = frames;
    m.loopFrame = cycle.loopFrame;
    for (u8 number : animated) {
        MotionSourceTrack t;
        t.channel = lmt::CH_ROTATION;
        t.joint = number;
        RkQuat previous = RkQuat::identity();
        for (const MotionPose& p : poses) {
            const auto it = p.rotations.find(number);
            // Neighbouring frames in one hemisphere, so every frame interpolates the short way.
            RkQuat q = rkNormalize(it == p.rotations.end() ? RkQuat::identity() : it->second);
            if (rkDot(q, previous) < 0)
                q = {-q.x, -q.y, -q.z, -q.w};
            previous = q;
            t.values.push_back(value(q));
        }
        m.tracks.push_back(std::move(t));
    }
    MotionSourceTrack pelvis;
    pelvis.channel = lmt::CH_TRANSLATION;
    pelvis.joint = rig::PELVIS;
    for (const MotionPose& p : poses)
        pelvis.values.push_back(RkVec4(rig.offset(rig::PELVIS) + p.pelvisShift, 0));
    m.tracks.push_back(std::move(pelvis));

    // The path in the character's own heading, step by step.
    MotionSourceTrack rootTrans, rootQuat;
    rootTrans.channel = lmt::CH_ROOT_TRANSLATION;
    rootQuat.channel = lmt::CH_ROOT_ROTATION;
    RkVec3 travelled;
    bool moves = false, turns = false;
    for (u32 f = 0; f <= frames; ++f) {
        if (f > 0)
            travelled += rkRotate(poses[f].rootPosition - poses[f - 1].rootPosition, rig::yaw(-poses[f - 1].rootYaw));
        rootTrans.values.push_back(RkVec4(travelled, 0));
        rootQuat.values.push_back(value(rig::yaw(poses[f].rootYaw)));
        moves = moves || rkLength(travelled) > 1e-6f;
        turns = turns || poses[f].rootYaw != poses[0].rootYaw;
    }
    // These are the root's offset and turn over one pass of the loop. For loop frame 0 of 30, that
    // is the whole path from frame 0 to 30; a negative loop frame leaves the defaults.
    if (cycle.loopFrame >= 0) {
        const u32 loop = u32(cycle.loopFrame);
        m.rootTrans = rootTrans.values[frames].xyz() - rootTrans.values[loop].xyz();
        m.rootQuat = rig::yaw(poses[frames].rootYaw - poses[loop].rootYaw);
    }
    if (moves)
        m.tracks.push_back(std::move(rootTrans));
    if (turns)
        m.tracks.push_back(std::move(rootQuat));
    return m;
}
