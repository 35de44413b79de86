#pragma once
// Turns a motion given as a pose at any frame into the frame-by-frame source the motion writer
// takes. A pose names joint rotations, the pelvis's shift, where the character stands on its
// path (position and heading), and, when it asks for them, where each ankle and foot is on that
// path: the baker solves the legs for those (tools/motion_rig.h), so a foot the pose keeps still
// on the path stays still on the ground however the body moves.
//
// Root movement: the root translation track is the path in the character's own heading (so a
// unit turning as it walks moves along the curve), the root rotation track its heading; the
// pelvis translation track is its bind position plus the shift.
#include <functional>
#include <string>

#include "tools/motion_rig.h"
#include "tools/motion_writer.h"

struct MotionPose {
    MotionRotations rotations;
    RkVec3 pelvisShift;
    RkVec3 rootPosition;  // on the path
    f32 rootYaw = 0;      // heading on the path, radians about +y
    bool solveFeet = false;
    RkVec3 ankle[2];      // left, right: on the path
    f32 footYaw[2] = {};  // heading of each foot on the path
    f32 footPitch[2] = {}; // toes down (positive) or up
};

struct MotionCycle {
    u32 frames = 30;
    s32 loopFrame = 0;    // negative: plays once
    std::function<MotionPose(f32 frame)> pose;
};

// The largest distance between an ankle and its target over the baked frames goes to `miss`.
MotionSource bakeMotion(const MotionRig& rig, const MotionCycle& cycle, f32* miss = nullptr);
