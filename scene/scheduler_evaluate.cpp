/*
 * Evaluates one value track of a timeline for one player update. rkSchedulerFindKey finds the key
 * in effect, starting from a per-track cached index that each call updates. rkSchedulerValueAt
 * turns that key into a value by its mode and the track's kind. rkSchedulerEvaluate first fires
 * the trigger keys the update passed, then hands the sink the value of the key in effect. The
 * cache must stay with its track between calls for the search to stay short.
 */
#include "scene/scheduler_evaluate.h"

#include <algorithm>
#include <cstring>

#include "foundation/math_scalar.h"

namespace {

using Track = rScheduler::Track;

void keyValue(const rScheduler& t, const Track& track, u32 k, SchedulerValue& out)
{
    switch (track.kind) {
    case sdl::KIND_FLOAT4:
    case sdl::KIND_REAL:
    case sdl::KIND_MATRIX:
        // Real kinds copy their 1, 4 or 16 floats. Other kinds that reach the default branch read
        // the integer table.
        std::memcpy(out.reals, t.reals(track, k), sdl::realCount(track.kind) * sizeof(f32));
        break;
    case sdl::KIND_RESOURCE: out.pointer = t.resource(track, k); break;
    case sdl::KIND_STRING: out.pointer = t.text(track, k); break;
    default: out.integer = t.integer(track, k); break;
    }
}

f32 catmullRom(f32 before, f32 p0, f32 p1, f32 after, f32 t)
{
    const f32 d0 = (p1 - before) * 0.5f, d1 = (after - p0) * 0.5f;
    // Tangents are half the difference of the neighbouring keys, and the cubic is in Horner form:
    // t = 0 gives p0 and t = 1 gives p1.
    return (((2 * p0 - 2 * p1 + d0 + d1) * t + (3 * p1 - 3 * p0 - 2 * d0 - d1)) * t + d0) * t + p0;
}

} // namespace

u32 rkSchedulerFindKey(const rScheduler& t, const Track& track, s32 f, u32& cache)
{
    // Resumes from the cached key when it is still in range. For keys at 0, 10 and 20 with cache
    // 1, frame 25 steps forward to key 2, while frame 5 restarts at key 0 and stays there.
    u32 k = cache < track.keyCount ? cache : 0;
    // Compared in s64, so negative frames compare correctly against unsigned key frames.
    if (s64(f) < s64(t.keyFrame(track, k)))
        k = 0;
    while (k + 1 < track.keyCount && s64(f) >= s64(t.keyFrame(track, k + 1)))
        ++k;
    cache = k;
    return k;
}

bool rkSchedulerValueAt(const rScheduler& t, const Track& track, u32 k, f32 frame, SchedulerValue& out)
{
    const u8 mode = t.keyMode(track, k);
    const bool hasNext = k + 1 < track.keyCount;
    // Negative when the frame lies before the first key. The last key has no span, so its weight
    // is 0.
    const f32 elapsed = frame - f32(t.keyFrame(track, k));
    const u32 span = hasNext ? t.keyFrame(track, k + 1) - t.keyFrame(track, k) : 0;
    const f32 weight = span ? elapsed / f32(span) : 0.0f;
    const bool ramp = mode == sdl::MODE_RAMP || mode == sdl::MODE_RAMP_ALT;
    // Interpolation needs a next key, so the last key always steps.
    const bool linear = hasNext && (mode == sdl::MODE_LINEAR || mode == sdl::MODE_SPLINE);

    if (track.kind == sdl::KIND_INTEGER) {
        const s32 value = t.integer(track, k);
        if (mode > sdl::MODE_SPLINE)
            return false;
        if (ramp) { // plus the whole frames since the key, wrapping like the hardware's adds
            // For example, value 5, a key at frame 10 and frame 12.7 give 5 + 2 = 7. The add is
            // done in u32, so it wraps rather than overflows.
            const s64 frames = s64(rkTruncToS32(frame)) - s64(t.keyFrame(track, k));
            out.integer = s32(u32(value) + u32(u64(frames)));
        } else if (linear) {
            // In double: a weight like 1/100 in f32 would truncate 0 to 100 at frame 1 to 0.
            const f64 w = span ? f64(elapsed) / f64(span) : 0.0;
            out.integer = rkTruncToS32((1.0 - w) * value + w * t.integer(track, k + 1));
        } else {
            out.integer = value;
        }
        return true;
    }

    const u32 n = sdl::realCount(track.kind);
    keyValue(t, track, k, out);
    if (n == 0)
        return true; // booleans, references, texts and events always step
    // Real ramps add the fractional elapsed frames to every component. Matrices skip the ramp and
    // fall through to a step, because ramp modes never count as linear.
    if (ramp && track.kind != sdl::KIND_MATRIX) {
        for (u32 i = 0; i < n; ++i)
            out.reals[i] += elapsed;
    } else if (linear && mode == sdl::MODE_LINEAR) {
        const f32* next = t.reals(track, k + 1);
        for (u32 i = 0; i < n; ++i)
            out.reals[i] = (1 - weight) * out.reals[i] + weight * next[i];
    } else if (linear) {
        // Neighbours are clamped at both ends: with three keys and k = 1, before is key 0 and
        // after is key 2.
        const f32* before = t.reals(track, k > 0 ? k - 1 : 0);
        const f32* next = t.reals(track, k + 1);
        const f32* after = t.reals(track, std::min<u32>(k + 2, track.keyCount - 1u));
        for (u32 i = 0; i < n; ++i)
            out.reals[i] = catmullRom(before[i], out.reals[i], next[i], after[i], weight);
    }
    return true;
}

void rkSchedulerEvaluate(const rScheduler& t, const Track& track, const SchedulerSpan& span, u32& cache,
                         SchedulerValueSink& sink)
{
    if (track.keyCount == 0)
        return;
    // The key is found at the truncated frame, but values are interpolated at the exact frame.
    const u32 k = rkSchedulerFindKey(t, track, rkTruncToS32(span.frame), cache);
    // A key counts as passed when it lies after the previous frame; the end of the range is
    // checked where it is used.
    auto passed = [&](u32 key) { return span.previous < f32(t.keyFrame(track, key)); };
    auto fire = [&](u32 key) {
        if (t.keyMode(track, key) != sdl::MODE_TRIGGER)
            return;
        SchedulerValue value;
        keyValue(t, track, key, value);
        sink.store(value);
    };

    // A long update (or a wrap) can pass several trigger keys: each fires, in order.
    if (span.motion == SchedulerSpan::ADVANCED && k > 0) {
        u32 first = k;
        // Walks back from the key in effect over passed keys, then fires them in increasing order.
        // The key in effect itself is left to the check below.
        while (first > 0 && passed(first - 1))
            --first;
        for (u32 j = first; j < k; ++j)
            fire(j);
    } else if (span.motion == SchedulerSpan::WRAPPED) {
        // After a wrap, the tail keys after the previous frame fire, stopping at keys that lie at
        // or beyond the length.
        u32 first = track.keyCount;
        while (first > 0 && passed(first - 1))
            --first;
        for (u32 j = first; j < track.keyCount && t.keyFrame(track, j) < span.length; ++j)
            fire(j);
    }

    if (t.keyMode(track, k) == sdl::MODE_TRIGGER) {
        // A trigger key in effect fires at most once and never reaches rkSchedulerValueAt, so it
        // stores no lasting value. A jump reaches only this check.
        if (span.motion != SchedulerSpan::WRAPPED && passed(k) && f32(t.keyFrame(track, k)) <= span.frame)
            fire(k);
        return;
    }
    SchedulerValue value;
    // Integer keys of modes 6 and up give false and store nothing.
    if (rkSchedulerValueAt(t, track, k, span.frame, value))
        sink.store(value);
}
