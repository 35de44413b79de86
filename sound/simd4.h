#pragma once
// Four-wide single-precision arithmetic through the compiler's vector extension (SSE on x86-64),
// for the mixer's inner loops. Buffers handed to load/store are 16-byte aligned.
#include <cstring>

#include "foundation/types.h"

typedef f32 v4f __attribute__((vector_size(16)));

inline v4f v4Load(const f32* p) { return *reinterpret_cast<const v4f*>(p); }
inline void v4Store(f32* p, v4f v) { *reinterpret_cast<v4f*>(p) = v; }
// For addresses that may not be aligned (delay lines read at any offset).
inline v4f v4LoadU(const f32* p)
{
    v4f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void v4StoreU(f32* p, v4f v) { std::memcpy(p, &v, sizeof v); }
inline v4f v4Splat(f32 x) { return v4f{x, x, x, x}; }
inline v4f v4Abs(v4f v)
{
    typedef s32 v4i __attribute__((vector_size(16)));
    return reinterpret_cast<v4f>(reinterpret_cast<v4i>(v) & v4i{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF});
}
inline v4f v4Max(v4f a, v4f b) { return a > b ? a : b; }
inline v4f v4Min(v4f a, v4f b) { return a < b ? a : b; }
inline f32 v4HorizontalMax(v4f v)
{
    f32 a = v[0] > v[1] ? v[0] : v[1];
    f32 b = v[2] > v[3] ? v[2] : v[3];
    return a > b ? a : b;
}

// out[i] += in[i] * gain over `count` samples (a multiple of 4).
inline void v4MixInto(f32* out, const f32* in, f32 gain, u32 count)
{
    const v4f g = v4Splat(gain);
    for (u32 i = 0; i < count; i += 4)
        v4Store(out + i, v4Load(out + i) + v4Load(in + i) * g);
}
// out[i] += in[i] * (from + (to - from) * (i + 1) / count): a gain ramp without a step.
inline void v4MixIntoRamp(f32* out, const f32* in, f32 from, f32 to, u32 count)
{
    const f32 step = (to - from) / f32(count);
    v4f g = v4f{from + step, from + 2 * step, from + 3 * step, from + 4 * step};
    const v4f advance = v4Splat(4 * step);
    for (u32 i = 0; i < count; i += 4) {
        v4Store(out + i, v4Load(out + i) + v4Load(in + i) * g);
        g += advance;
    }
}
