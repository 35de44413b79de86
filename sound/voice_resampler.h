#pragma once
// Pitch for a voice: it steps through its source with a 16.16 fixed-point increment and
// interpolates linearly between neighbouring frames. Source frames come from a provider (the
// ADPCM decoder, or a stream's ring) in order; the frames a block still needs next time are kept
// in front of the next block's.
#include "sound/sound_constants.h"

class FrameProvider {
public:
    virtual ~FrameProvider() = default;
    // Whether the next `frames` frames can be delivered now (a stream whose next half is not
    // decoded yet says no: the voice then renders silence and nothing moves).
    virtual bool ready(u32 frames) = 0;
    // Writes the next `frames` frames to planes[c][0..frames); `frames` 0 does nothing.
    virtual void fetch(f32* const* planes, u32 frames) = 0;
    // Passes over the next `frames` frames.
    virtual void discard(u32 frames) = 0;
    // The block has taken what it needed.
    virtual void blockDone() {}
};

class VoiceResampler {
public:
    static constexpr u32 kUnitStep = 65536;
    static constexpr u32 kMaxStep = 16 * kUnitStep; // +4800 cents
    // Source frames one block can need at most.
    static constexpr u32 kMaxWindow = (u64(kMaxStep) * snd::kBlockFrames >> 16) + 4;

    // The step of a pitch in cents (2^(cents/1200) x 65536), kept within 1..kMaxStep; a pitch that
    // is not a finite number plays at 0 cents.
    static u32 stepFor(f32 cents);

    void reset();
    // Renders one block of `channels` channels into out[c][0..240), reading the source through
    // `window` (kMaxWindow floats a channel, the caller's scratch). False when the provider was
    // not ready: nothing was rendered or consumed.
    bool render(FrameProvider& provider, u32 channels, u32 step, f32* const* window, f32* const* out);
    // Source frames the last render moved past.
    u32 consumed() const { return mConsumed; }

private:
    f32 mCarry[snd::kMaxSourceChannels][2] = {};
    u32 mCarryCount = 0;
    u32 mSkip = 0;     // frames to pass over before the next fetch
    u32 mFraction = 0; // 16 bits
    u32 mConsumed = 0;
};
