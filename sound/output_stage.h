#pragma once
// The last step of a block: the bus down-mixed to the output's channels, a peak limiter, and
// conversion to interleaved 16-bit samples.
#include "sound/simd4.h"
#include "sound/sound_constants.h"

class OutputStage {
public:
    // The limiter: above `threshold` the block is scaled down to it; a change of scale is ramped
    // over (1 - responseRate) x 240 samples.
    f32 threshold = 0.9f;
    f32 responseRate = 0.8f;

    f32 currentScale() const { return mScale; }
    void reset() { mScale = 1.0f; }
    // `bus` holds the six channels of one block; `out` gets 240 frames of `channels` (2 or 6)
    // samples. Every sample saturates at +-32767; a sample that is not a number is 0.
    void render(f32 (&bus)[snd::kBusChannels][snd::kBlockFrames], u32 channels, s16* out);

    // A sample in the bus's scale (1.0 is full scale) as a 16-bit value, saturated at +-32767.
    static s16 toPcm16(f32 sample)
    {
        const f32 v = sample * 32767.0f;
        return !(v > -32767.0f) ? (v != v ? s16(0) : s16(-32767)) : v >= 32767.0f ? s16(32767) : s16(v);
    }

private:
    f32 mScale = 1.0f;
};
