#pragma once
// Writes motion lists ("LMT") and motions ("MOT", model/motion_format.h) from motions given
// frame by frame. Each track's key format is chosen by tools/motion_key_encoder.h within the
// bound for its channel.
#include <optional>
#include <string>
#include <vector>

#include "model/motion_data.h"

struct MotionSourceTrack {
    u8 channel = lmt::CH_ROTATION;
    u8 joint = 0;              // joint number (root channels: any)
    u8 kind = lmt::kKeepKind;  // joint kind to set; 2 leaves it
    f32 weight = 1;
    // The value at every frame from 0 to the frame count (the last: where a loop comes back
    // to, or the held end); rotations as quaternions (x, y, z, w).
    std::vector<RkVec4> values;
};

struct MotionSource {
    u32 frameCount = 1;
    s32 loopFrame = -1;        // negative: plays once
    RkVec3 rootTrans;          // root displacement over one loop
    RkQuat rootQuat;           // root rotation over one loop
    std::vector<MotionSourceTrack> tracks;
    std::vector<MotionSequenceEntry> sequences[lmt::kSequenceTracks];
};

struct MotionBounds {
    f32 rotation = 0.004f;     // radians
    f32 translation = 0.0005f; // model units (metres)
    f32 scale = 0.001f;
};

// How many tracks took each key format, for tests and the builder's report.
struct MotionWriteStats {
    u32 formats[10] = {};
    u32 keyBytes = 0;
    f32 worstRotation = 0, worstVector = 0;
};

// `motions[i]` empty: no motion under number i. False (with the reason) for a motion whose
// values do not match its frame count, a loop frame at or past it, or too many motions.
bool writeMotionList(const std::vector<std::optional<MotionSource>>& motions, const MotionBounds& bounds,
                     std::vector<u8>& out, std::string& error, MotionWriteStats* stats = nullptr);
bool writeMotionFile(const MotionSource& motion, const MotionBounds& bounds, std::vector<u8>& out, std::string& error,
                     MotionWriteStats* stats = nullptr);
