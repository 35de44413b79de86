/*
 * Finishes a mixed block: down-mixes the six bus channels to stereo unless six are wanted, finds
 * the block's peak, and scales by threshold / peak when it is above the threshold. The scale ramps
 * from the previous block's scale, which mScale carries between calls, before the result is
 * written as interleaved 16-bit samples.
 */
#include "sound/output_stage.h"

#include <cmath>

#include "sound/sound_panning.h"

using namespace snd;

void OutputStage::render(f32 (&bus)[kBusChannels][kBlockFrames], u32 channels, s16* out)
{
    alignas(16) f32 stereo[2][kBlockFrames];
    f32* planes[kBusChannels];
    // Any count but 6 is treated as stereo.
    u32 count = channels == 6 ? 6 : 2;
    if (count == 2) {
        const v4f centre = v4Splat(StereoDownMix::kCentre), nearShare = v4Splat(StereoDownMix::kNear),
                  farShare = v4Splat(StereoDownMix::kFar);
        for (u32 i = 0; i < kBlockFrames; i += 4) {
            const v4f c = v4Load(bus[kCentre] + i) * centre;
            const v4f rl = v4Load(bus[kRearLeft] + i), rr = v4Load(bus[kRearRight] + i);
            v4Store(stereo[0] + i, v4Load(bus[kFrontLeft] + i) + c + nearShare * rl + farShare * rr);
            v4Store(stereo[1] + i, v4Load(bus[kFrontRight] + i) + c + farShare * rl + nearShare * rr);
        }
        planes[0] = stereo[0];
        planes[1] = stereo[1];
    } else {
        for (u32 c = 0; c < kBusChannels; ++c)
            planes[c] = bus[c];
    }

    v4f peak4 = v4Splat(0.0f);
    for (u32 c = 0; c < count; ++c)
        for (u32 i = 0; i < kBlockFrames; i += 4)
            peak4 = v4Max(peak4, v4Abs(v4Load(planes[c] + i)));
    const f32 peak = v4HorizontalMax(peak4);

    // An infinite or NaN peak leaves the scale at 1. For example, a peak of 1.8 with threshold 0.9
    // gives 0.5.
    const f32 target = peak > threshold && std::isfinite(peak) ? threshold / peak : 1.0f;
    u32 rampLength = 0;
    if (target != mScale) {
        const f32 share = 1.0f - responseRate;
        // With responseRate 0.8, share 0.2 ramps over 48 of the 240 samples; a rate of 1 or more,
        // or NaN, jumps at once.
        rampLength = !(share > 0.0f) ? 0 : share >= 1.0f ? kBlockFrames : u32(share * f32(kBlockFrames));
    }
    for (u32 i = 0; i < kBlockFrames; ++i) {
        // A linear ramp from the last scale toward the target; samples past the ramp use the
        // target.
        const f32 scale = i < rampLength ? mScale + (target - mScale) * f32(i) / f32(rampLength) : target;
        for (u32 c = 0; c < count; ++c)
            out[i * count + c] = toPcm16(planes[c][i] * scale);
    }
    mScale = target;
}
