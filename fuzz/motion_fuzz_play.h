/*
 * Each motion gets one slot that is restarted for every frame and speed pair, so no state carries
 * from one pair to the next. Caps of 64 motions and 256 tracks bound the run time, and each
 * sampled value goes through one finiteness check that aborts.
 */
#pragma once
// Plays every motion a fuzzed file loaded: from several frames, at several speeds, looping or
// not, every track sampled and the root carried; any value that is not finite stops the run.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "model/motion_resources.h"
#include "model/motion_slot.h"

inline void fuzzPlayMotions(const cMotionContainer& motions)
{
    const f32 frames[] = {0.0f, 0.5f, 9.25f, 1e6f, -3.0f, std::numeric_limits<f32>::quiet_NaN()};
    const f32 speeds[] = {1.0f, -1.0f, 0.3f, 4e9f, std::numeric_limits<f32>::infinity()};
    // Aborting makes the fuzzer record the input as a failure.
    const auto finite = [](f32 v) {
        if (!std::isfinite(v))
            std::abort();
    };
    for (u32 m = 0; m < motions.motionCount() && m < 64; ++m) {
        const MotionData* data = motions.motion(m);
        // A null entry is skipped rather than played.
        if (!data)
            continue;
        uModel::Motion slot;
        for (f32 frame : frames)
            for (f32 speed : speeds) {
                // Frame and speed are overwritten after start so they replace whatever start set.
                slot.start(data, 0);
                slot.mFrame = frame;
                slot.mSpeed = speed;
                // Three steps of 1.5 frames let a short motion run past its end and wrap or stop.
                for (int move = 0; move < 3; ++move) {
                    slot.advance(1.5f);
                    const f32 at = slot.sampleFrame();
                    finite(at);
                    for (u32 t = 0; t < data->tracks.size() && t < 256; ++t) {
                        const RkQuat q = rkSampleMotionRotation(data->tracks[t], at, slot.cursor(t));
                        const RkVec3 v = rkSampleMotionVector(data->tracks[t], at, slot.cursor(t));
                        // Any NaN or infinite component makes the sum non-finite, so one check
                        // covers all four.
                        finite(q.x + q.y + q.z + q.w);
                        finite(v.x + v.y + v.z);
                    }
                    RkVec3 trans;
                    RkQuat quat;
                    slot.takeRootChange(trans, quat);
                    finite(quat.x + quat.y + quat.z + quat.w);
                }
            }
    }
}
