/*
 * Turns a pitch into a 16.16 step and renders blocks from a frame provider. render works out how
 * many source frames a block spans and acts only if the provider can deliver them. It then skips
 * frames left over from the block before, puts carried frames in front of the window, fetches the
 * rest and interpolates. Afterwards it keeps what the next block still needs as carry, or notes
 * how many frames to skip.
 */
#include "sound/voice_resampler.h"

#include <cmath>
#include <cstring>

using snd::kBlockFrames;

u32 VoiceResampler::stepFor(f32 cents)
{
    if (!std::isfinite(cents))
        cents = 0.0f;
    // +1200 cents doubles the step to 131072, and -1200 halves it to 32768.
    const f64 step = std::exp2(f64(cents) / 1200.0) * kUnitStep;
    return step < 1.0 ? 1 : step > f64(kMaxStep) ? kMaxStep : u32(step);
}

void VoiceResampler::reset()
{
    mCarryCount = mSkip = mFraction = mConsumed = 0;
}

bool VoiceResampler::render(FrameProvider& provider, u32 channels, u32 step, f32* const* window, f32* const* out)
{
    step = step < 1 ? 1 : step > kMaxStep ? kMaxStep : step;
    // Window frame i is the source frame at the current whole position + i; output n lies at
    // mFraction + n * step (16.16) in it and needs frames i and i + 1.
    const u32 needed = u32((u64(mFraction) + u64(kBlockFrames - 1) * step) >> 16) + 2;
    const u32 fresh = needed > mCarryCount ? needed - mCarryCount : 0;
    mConsumed = 0;
    if (!provider.ready(mSkip + fresh))
        return false;
    if (mSkip) {
        provider.discard(mSkip);
        mSkip = 0;
    }
    f32* tails[snd::kMaxSourceChannels];
    for (u32 c = 0; c < channels; ++c) {
        for (u32 i = 0; i < mCarryCount; ++i)
            window[c][i] = mCarry[c][i];
        tails[c] = window[c] + mCarryCount;
    }
    provider.fetch(tails, fresh);
    provider.blockDone();

    if (step == kUnitStep && mFraction == 0) {
        for (u32 c = 0; c < channels; ++c)
            std::memcpy(out[c], window[c], kBlockFrames * sizeof(f32));
    } else {
        for (u32 c = 0; c < channels; ++c) {
            const f32* w = window[c];
            f32* o = out[c];
            u64 position = mFraction;
            for (u32 n = 0; n < kBlockFrames; ++n, position += step) {
                const u32 i = u32(position >> 16);
                const f32 fraction = f32(position & 0xFFFF) * (1.0f / 65536.0f);
                o[n] = w[i] + (w[i + 1] - w[i]) * fraction;
            }
        }
    }

    const u64 after = u64(mFraction) + u64(kBlockFrames) * step;
    const u32 passed = u32(after >> 16);
    mFraction = u32(after & 0xFFFF);
    mConsumed = passed;
    // At unit step 240 frames are passed and 241 were needed, so one is carried. At 16 × 65536,
    // 3840 are passed against 3826 needed, so 14 are skipped before the next fetch.
    if (passed <= needed) {
        mCarryCount = needed - passed;
        for (u32 c = 0; c < channels; ++c)
            for (u32 i = 0; i < mCarryCount; ++i)
                mCarry[c][i] = window[c][passed + i];
    } else {
        mCarryCount = 0;
        mSkip = passed - needed;
    }
    return true;
}
