#include "sound/adpcm_codec.h"

namespace adpcm {

const s32 kStepTable[kStepCount] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const s8 kIndexAdjust[16] = {8, 6, 4, 2, -1, -1, -1, -1, -1, -1, -1, -1, 2, 4, 6, 8};

u32 encode(ChannelState& state, s32 target)
{
    // The code ladder is monotonic in n, so the nearest code is found directly and checked
    // against its neighbour (the clamp can make two codes land on one value).
    const s32 step = kStepTable[state.index];
    const s64 diff = s64(target) - state.predictor;
    s64 n = (diff / step + 15 + (diff >= 0 ? 1 : 0)) / 2; // (2n - 15) * step nearest diff
    n = n < 0 ? 0 : n > 15 ? 15 : n;
    u32 best = u32(n);
    s64 bestError = -1;
    for (s64 c = n - 1; c <= n + 1; ++c) {
        if (c < 0 || c > 15)
            continue;
        ChannelState trial = state;
        const s64 error = decode(trial, u32(c)) - s64(target);
        const s64 magnitude = error < 0 ? -error : error;
        if (bestError < 0 || magnitude < bestError) {
            bestError = magnitude;
            best = u32(c);
        }
    }
    decode(state, best);
    return best;
}

} // namespace adpcm
