#pragma once
// Chooses the key format of a motion track and encodes its keys (model/motion_format.h). The
// track is given as its value at every frame from 0 to the frame count (the last one is the
// end value, where a loop comes back to). Each candidate format is decoded and sampled by the
// engine's own reader at every frame (and half-way between frames), and the first of them whose
// samples all lie within the bound is taken: a constant, then the others from the smallest:
//   vectors    2 constant, 9 keys (linear between them), 1 every frame (exact)
//   rotations  4 constant, 6 keys (spherical between them; 17-bit angles, at most 255 frames
//              a span), 7 every frame packed into 32 bits, 3 every frame (exact)
// Bounds: the distance between vectors; for rotations the angle (radians) between them.
#include <string>
#include <vector>

#include "foundation/math_quaternion.h"

struct EncodedMotionTrack {
    u8 format = 0;
    std::vector<u8> data;
    u32 keyCount = 0;  // frames, keys or 1
    RkVec4 end;
    f32 error = 0;     // the largest error of any frame, as sampled
};

// `rotation`: values are quaternions (x, y, z, w); otherwise vectors (w unused).
// `values` holds frameCount + 1 values.
EncodedMotionTrack encodeMotionTrack(const std::vector<RkVec4>& values, bool rotation, f32 bound);

// One key of format 6 and one frame of format 7 (rotations of either hemisphere).
void encodeRotationKey(const RkQuat& q, u32 duration, u32& a, u32& b);
u32 encodeRotationPacked(const RkQuat& q);
// The angle between two rotations, in radians.
f32 rotationAngle(const RkQuat& a, const RkQuat& b);
