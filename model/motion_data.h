#pragma once
// A motion as the loaders read it: its length, loop, root movement over one loop, the tracks of
// its joint and root channels with their keys decoded, and its four sequence (event) tracks.
#include <string>
#include <vector>

#include "foundation/math_quaternion.h"
#include "model/motion_format.h"

class RkBinaryView;

struct MotionTrack {
    u8 format = 0;
    u8 channel = 0;
    u8 kind = lmt::kKeepKind;
    u8 joint = 0;          // joint number
    f32 weight = 1;        // how strongly a later slot pulls the joint's channel toward it
    RkVec4 end;            // the value at the frame count; rotations as x, y, z, w
    // One value per frame, per key, or the constant; rotations as unit quaternions (x, y, z, w).
    // Empty for a format that names none, which reads as the zero vector or identity rotation.
    std::vector<RkVec4> values;
    // Keyed formats: the frame each key starts at (keys laid end to end by their durations),
    // and one more: where the last key's span ends. Keys end at the first of no duration.
    std::vector<f64> starts;
};

struct MotionSequenceEntry {
    u32 bits = 0;
    u32 duration = 0;
};

struct MotionData {
    u32 frameCount = 0;
    s32 loopFrame = -1; // negative: plays once
    RkVec3 rootTrans;   // root displacement over one loop
    RkQuat rootQuat;    // root rotation over one loop (unit length)
    std::vector<MotionTrack> tracks;
    std::vector<MotionSequenceEntry> sequences[lmt::kSequenceTracks];

    bool loops() const { return loopFrame >= 0; }
    bool hasScale() const;
};

// The rotation of formats 3 and 4: w = sqrt(max(0, 1 - x^2 - y^2 - z^2)), then unit length.
RkQuat rkMotionRotationXyz(f32 x, f32 y, f32 z);
// Format 7, one packed frame.
RkQuat rkMotionRotationPacked(u32 c);
// Format 6, one key (its duration is b >> 24).
RkQuat rkMotionRotationKey(u32 a, u32 b);

// Decodes the key data of `track` (format set) from `size` bytes at `at`. `keyCount` is the
// count the file gives (MOT entries), or ~0u where only the data size tells (LMT tracks).
// Checks: per-frame data covers every frame, a count fits its data, values are finite numbers.
// Returns what is wrong, or nothing.
std::string rkDecodeMotionKeys(const RkBinaryView& file, u64 at, u64 size, u32 frameCount, u32 keyCount,
                               MotionTrack& track);
// Checks the motion's fields that playback relies on (frame and loop counts, the root values;
// the root rotation is made unit length, a zero one the identity). Returns what is wrong, or nothing.
std::string rkCheckMotion(MotionData& motion);
