#pragma once
// The 4-bit ADPCM of the "sew" sound files: a symmetric code (n = 0..15 stands for the odd
// multiples -15..+15 of the step), the standard 89-step size table and its own index
// adjustments. Decoded values are 15 times a 16-bit sample; the mixer scales them by 1/491520.
#include "foundation/types.h"

namespace adpcm {

constexpr u32 kStepCount = 89;
constexpr s32 kMaxIndex = 88;
// The predictor holds a 16-bit sample times 15; it is kept inside that range so that it never
// overflows however long a damaged stream pushes it one way.
constexpr s32 kPredictorMin = -32768 * 15;
constexpr s32 kPredictorMax = 32767 * 15;
constexpr f32 kSampleScale = 1.0f / 491520.0f;

extern const s32 kStepTable[kStepCount];
extern const s8 kIndexAdjust[16];

struct ChannelState {
    s32 predictor = 0;
    s32 index = 0;
};

// One code: returns the new predictor.
inline s32 decode(ChannelState& state, u32 code)
{
    s32 p = state.predictor + (s32(code & 15) * 2 - 15) * kStepTable[state.index];
    p = p < kPredictorMin ? kPredictorMin : p > kPredictorMax ? kPredictorMax : p;
    s32 k = state.index + kIndexAdjust[code & 15];
    state.index = k < 0 ? 0 : k > kMaxIndex ? kMaxIndex : k;
    state.predictor = p;
    return p;
}

// The code whose decoding comes nearest to `target` (a 16-bit sample times 15) from `state`;
// the state is advanced as the decoder will advance it.
u32 encode(ChannelState& state, s32 target);

// The nibble of a channel in a frame: data holds frames one after another, each the channels'
// nibbles in channel order, high nibble first (mono: two frames a byte).
inline u64 nibbleIndex(u64 frame, u32 channels, u32 channel) { return frame * channels + channel; }
inline u32 nibbleAt(const u8* data, u64 nibble) { return (nibble & 1) ? data[nibble >> 1] & 15 : data[nibble >> 1] >> 4; }
// Bytes that hold `frames` frames.
inline u64 dataBytesFor(u64 frames, u32 channels) { return (frames * channels + 1) / 2; }

} // namespace adpcm
