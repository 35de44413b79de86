#pragma once
// Samples a motion's track at a frame. Per-frame formats interpolate between the frame below
// and the next (toward the end value past the last frame): vectors linearly, rotations
// component by component along the shorter arc, then unit length. Keyed formats find the key
// whose span holds the frame (a cursor remembers it, so playback moves one key at a time) and
// interpolate toward the next key (the end value after the last one): vectors linearly,
// rotations spherically. A span of no length (the last key's, as a rule) holds its key.
#include "model/motion_data.h"

struct MotionTrackCursor {
    u32 key = 0;
};

RkVec3 rkSampleMotionVector(const MotionTrack& track, f32 frame, MotionTrackCursor& cursor);
RkQuat rkSampleMotionRotation(const MotionTrack& track, f32 frame, MotionTrackCursor& cursor);
// The rotation `to` taken in the hemisphere of `from` (the shorter arc between them).
RkQuat rkSameHemisphere(const RkQuat& from, const RkQuat& to);
// Component by component from a toward b along the shorter arc, then unit length.
RkQuat rkNlerp(const RkQuat& a, const RkQuat& b, f32 t);
