/*
 * Encodes one motion track in whichever key format first meets an error bound. `encodeMotionTrack`
 * builds a constant candidate, a greedy keyed candidate, a packed every-frame candidate (rotations
 * only) and an exact every-frame candidate. It sorts all but the constant by byte size, then runs
 * each through `measure`, which decodes it with the engine's `rkDecodeMotionKeys` and samples it
 * against the source values. The `Polar` helpers turn a quaternion into the angles, `v` and sign
 * bits that `encodeRotationKey` and `encodeRotationPacked` quantise. `keyed` uses `stored` to
 * start each span from the quantised value the reader will actually get.
 */
#include "tools/motion_key_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/binary_view.h"
#include "model/motion_sampler.h"

namespace {

// The range the polar angles are quantised over, since `polar` folds both angles into the first
// octant.
constexpr f32 kHalfPi = kRkPi / 2;

RkQuat quat(const RkVec4& v) { return {v.x, v.y, v.z, v.w}; }

// The polar form formats 6 and 7 store: angles on the first octant, v = sqrt(1 - w), signs.
struct Polar {
    // `phi` and `theta` are angles in [0, pi/2]; `v` is sqrt(1 - w) in [0, 1]; `signs` holds one
    // bit per negative axis component.
    f32 phi = 0, theta = 0, v = 0;
    u32 signs = 0;
};

Polar polar(RkQuat q)
{
    // After normalising, a negative w is flipped because q and -q are the same rotation; this
    // keeps 1 - w in [0, 1].
    q = rkNormalize(q);
    if (q.w < 0)
        q = {-q.x, -q.y, -q.z, -q.w};
    Polar p;
    // For example, the identity (w = 1) gives v = 0, and a half turn (w = 0) gives v = 1.
    p.v = std::sqrt(std::max(0.0f, 1 - std::min(q.w, 1.0f)));
    const f32 s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s > 0) {
        // Absolute values put the axis part in the first octant. `theta` is its elevation toward y
        // and `phi` its bearing from z toward x; with a zero axis part both stay 0.
        p.theta = std::asin(std::min(std::fabs(q.y) / s, 1.0f));
        p.phi = std::atan2(std::fabs(q.x), std::fabs(q.z));
    }
    // Bit 0 is for negative x, bit 1 for y, bit 2 for z; these restore the octant that the
    // absolute values removed.
    p.signs = (q.x < 0 ? 1 : 0) | (q.y < 0 ? 2 : 0) | (q.z < 0 ? 4 : 0);
    return p;
}

u32 quantise(f32 value, f32 range, u32 steps)
{
    // Clamps value / range to [0, 1] and scales it to `steps`. For example, pi/4 over pi/2 with
    // 511 steps gives 255.5, which `lround` turns into 256.
    return u32(std::lround(std::min(std::max(value / range, 0.0f), 1.0f) * f32(steps)));
}

void put32(std::vector<u8>& out, u32 v)
{
    const size_t at = out.size();
    out.resize(at + 4);
    rkStoreU32(&out[at], v);
}
void putF32(std::vector<u8>& out, f32 v)
{
    u32 bits;
    std::memcpy(&bits, &v, 4);
    put32(out, bits);
}

f32 errorOf(const RkVec4& a, const RkVec4& b, bool rotation)
{
    return rotation ? rotationAngle(quat(a), quat(b)) : rkDistance(a.xyz(), b.xyz());
}

// Decodes `track` as a loader would and samples every frame: the largest error, or infinity
// when the data does not decode.
f32 measure(EncodedMotionTrack& e, const std::vector<RkVec4>& values, bool rotation)
{
    // The last value is the end value, so a track of n + 1 values has n frames.
    const u32 frames = u32(values.size() - 1);
    MotionTrack t;
    t.format = e.format;
    t.channel = rotation ? lmt::CH_ROTATION : lmt::CH_TRANSLATION;
    t.end = e.end;
    // A non-empty message from the decoder means a failure; infinity makes sure this candidate can
    // never meet the bound.
    if (!rkDecodeMotionKeys(RkBinaryView(e.data), 0, e.data.size(), frames, e.keyCount, t).empty())
        return INFINITY;
    if (rotation)
        t.end = [](const RkVec4& v) {
            const RkQuat q = rkNormalize(quat(v));
            return RkVec4{q.x, q.y, q.z, q.w};
        }(t.end);
    MotionTrackCursor cursor;
    f32 worst = 0;
    // Whole frames and the middles between them, where interpolation strays furthest.
    for (u32 f = 0; f < frames; ++f)
        for (f32 part : {0.0f, 0.5f}) {
            const f32 frame = f32(f) + part;
            RkVec4 sample;
            if (rotation) {
                const RkQuat q = rkSampleMotionRotation(t, frame, cursor);
                sample = {q.x, q.y, q.z, q.w};
            } else {
                sample = RkVec4(rkSampleMotionVector(t, frame, cursor), 0);
            }
            // The truth at a half frame is the midpoint of its two neighbours: nlerp for
            // rotations, lerp for vectors.
            const RkVec4 truth = part == 0 ? values[f]
                                           : rotation ? [&] {
                                                 const RkQuat q = rkNlerp(quat(values[f]), quat(values[f + 1]), 0.5f);
                                                 return RkVec4{q.x, q.y, q.z, q.w};
                                             }()
                                                      : rkLerp(values[f], values[f + 1], 0.5f);
            worst = std::max(worst, errorOf(sample, truth, rotation));
        }
    return worst;
}

void putValue(std::vector<u8>& out, const RkVec4& v, bool rotation)
{
    // Only x, y and z are written; rotations are first forced to w >= 0, the same hemisphere
    // `polar` uses.
    RkQuat q = quat(v);
    if (rotation) {
        q = rkNormalize(q);
        if (q.w < 0)
            q = {-q.x, -q.y, -q.z, -q.w};
    }
    putF32(out, rotation ? q.x : v.x);
    putF32(out, rotation ? q.y : v.y);
    putF32(out, rotation ? q.z : v.z);
}

EncodedMotionTrack constant(const std::vector<RkVec4>& values, bool rotation)
{
    EncodedMotionTrack e;
    e.format = rotation ? lmt::KEY_ROTATION_CONSTANT : lmt::KEY_VECTOR_CONSTANT;
    // Holds `values[0]` alone; whether the other frames match it is left to `measure`.
    putValue(e.data, values[0], rotation);
    e.keyCount = 1;
    return e;
}

EncodedMotionTrack everyFrame(const std::vector<RkVec4>& values, bool rotation, bool packed)
{
    EncodedMotionTrack e;
    e.format = !rotation ? lmt::KEY_VECTOR_FRAMES : packed ? lmt::KEY_ROTATION_PACKED : lmt::KEY_ROTATION_FRAMES;
    // Frames 0 to frames - 1 each get a value; the end value travels separately in `end`.
    const u32 frames = u32(values.size() - 1);
    for (u32 f = 0; f < frames; ++f) {
        if (packed)
            put32(e.data, encodeRotationPacked(quat(values[f])));
        else
            putValue(e.data, values[f], rotation);
    }
    e.keyCount = frames;
    return e;
}

// What a key stores, as the reader will see it.
RkVec4 stored(const RkVec4& v, bool rotation)
{
    if (!rotation)
        return v;
    // Round-trips the value through a key encoding, so spans are fitted from the quantised
    // rotation the reader will rebuild.
    u32 a, b;
    encodeRotationKey(quat(v), 0, a, b);
    const RkQuat q = rkMotionRotationKey(a, b);
    return {q.x, q.y, q.z, q.w};
}

// Whether the frames strictly between `from` and `to` lie within the bound of the line (or arc)
// between their stored values.
bool spanFits(const std::vector<RkVec4>& values, u32 from, u32 to, const RkVec4& a, const RkVec4& b, bool rotation,
              f32 bound)
{
    // Checks only the frames strictly inside the span; an adjacent pair (to = from + 1) always
    // fits.
    for (u32 f = from + 1; f < to; ++f) {
        const f32 t = f32(f - from) / f32(to - from);
        RkVec4 v;
        if (rotation) {
            const RkQuat q = rkSlerp(quat(a), quat(b), t);
            v = {q.x, q.y, q.z, q.w};
        } else {
            v = rkLerp(a, b, t);
        }
        if (errorOf(v, values[f], rotation) > bound)
            return false;
    }
    return true;
}

EncodedMotionTrack keyed(const std::vector<RkVec4>& values, bool rotation, f32 bound)
{
    EncodedMotionTrack e;
    e.format = rotation ? lmt::KEY_ROTATION_KEYS : lmt::KEY_VECTOR_KEYS;
    const u32 frames = u32(values.size() - 1);
    // Rotation spans are limited to `kMaxPackedDuration`, because `encodeRotationKey` caps a key's
    // duration at 255.
    const u32 longest = rotation ? lmt::kMaxPackedDuration : frames;
    // Keys at frames chosen greedily: each span as long as the frames inside it allow.
    std::vector<u32> keys{0};
    while (keys.back() < frames) {
        const u32 from = keys.back();
        const RkVec4 a = stored(values[from], rotation);
        // A one-frame span is always accepted, so every pass of the outer loop moves forward and
        // the loop ends.
        u32 best = from + 1;
        for (u32 to = from + 2; to <= std::min(frames, from + longest); ++to) {
            // The span that ends at the last frame is checked against the exact value, because the
            // end value is stored unquantised.
            const RkVec4 b = to == frames ? values[to] : stored(values[to], rotation);
            // Fits to half the bound, leaving room for quantisation and half-frame sampling;
            // `measure` later checks the whole track against the full bound.
            if (!spanFits(values, from, to, a, b, rotation, bound * 0.5f))
                break;
            best = to;
        }
        keys.push_back(best);
    }
    keys.pop_back(); // the frame count itself is the end value, not a key
    for (size_t k = 0; k < keys.size(); ++k) {
        // For example, keys {0, 5, 12} with 20 frames give durations 5, 7 and 8.
        const u32 duration = (k + 1 < keys.size() ? keys[k + 1] : frames) - keys[k];
        if (rotation) {
            u32 a, b;
            encodeRotationKey(quat(values[keys[k]]), duration, a, b);
            put32(e.data, a);
            put32(e.data, b);
        } else {
            putValue(e.data, values[keys[k]], false);
            put32(e.data, duration);
        }
    }
    e.keyCount = u32(keys.size());
    return e;
}

} // namespace

f32 rotationAngle(const RkQuat& a, const RkQuat& b)
{
    // The absolute dot product makes q and -q count as zero apart; clamping keeps `acos` defined
    // when rounding pushes the dot past 1.
    const f32 d = std::fabs(rkDot(rkNormalize(a), rkNormalize(b)));
    return 2 * std::acos(std::min(d, 1.0f));
}

void encodeRotationKey(const RkQuat& q, u32 duration, u32& a, u32& b)
{
    const Polar p = polar(q);
    // Layout: `a` holds the 17-bit `phi` in bits 0–16 and the low 15 bits of `theta` above it. `b`
    // holds theta's top 2 bits, the 19-bit `v` in bits 2–20, the signs in bits 21–23 and the
    // duration, capped at 255, in bits 24–31.
    const u32 phi = quantise(p.phi, kHalfPi, 131071);
    const u32 theta = quantise(p.theta, kHalfPi, 131071);
    const u32 v = quantise(p.v, 1, 524287);
    a = phi | (theta & 0x7FFF) << 17;
    b = (theta >> 15 & 3) | v << 2 | p.signs << 21 | std::min(duration, 255u) << 24;
}

u32 encodeRotationPacked(const RkQuat& q)
{
    const Polar p = polar(q);
    // Packs a 9-bit `phi`, a 9-bit `theta`, an 11-bit `v` in bits 18–28, and the three sign bits
    // from bit 29.
    return quantise(p.phi, kHalfPi, 511) | quantise(p.theta, kHalfPi, 511) << 9 | quantise(p.v, 1, 2047) << 18 |
           p.signs << 29;
}

EncodedMotionTrack encodeMotionTrack(const std::vector<RkVec4>& values, bool rotation, f32 bound)
{
    std::vector<EncodedMotionTrack> candidates;
    candidates.push_back(constant(values, rotation));
    // With only two values (one frame) there is nothing between keys to fit, so the keyed
    // candidate is skipped.
    if (values.size() > 2)
        candidates.push_back(keyed(values, rotation, bound));
    if (rotation)
        candidates.push_back(everyFrame(values, true, true));
    candidates.push_back(everyFrame(values, rotation, false));
    // A constant first (the cheapest to play, even where one key would be smaller), then by size.
    std::stable_sort(candidates.begin() + 1, candidates.end(),
                     [](const EncodedMotionTrack& a, const EncodedMotionTrack& b) { return a.data.size() < b.data.size(); });
    RkVec4 end = values.back();
    if (rotation) {
        const RkQuat q = rkNormalize(quat(end));
        end = {q.x, q.y, q.z, q.w};
    }
    // The exact every-frame candidate is always pushed, so `exact` is set by the time the loop
    // ends without returning; it is the fallback when no candidate meets the bound.
    EncodedMotionTrack* exact = nullptr;
    for (EncodedMotionTrack& c : candidates) {
        c.end = end;
        c.error = measure(c, values, rotation);
        const bool isExact = c.format == lmt::KEY_VECTOR_FRAMES || c.format == lmt::KEY_ROTATION_FRAMES;
        if (isExact)
            exact = &c;
        if (c.error <= bound)
            return c;
    }
    return *exact;
}
