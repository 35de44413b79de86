/*
 * Turns a track's stored values into a sample at a frame. locate() finds the value the frame
 * starts from, the value it moves toward and the fraction between them. The two public samplers
 * then interpolate that span as a vector or as a rotation, and each returns a neutral value for a
 * track of the other kind. Keyed tracks keep their position in a cursor owned by the caller, which
 * locate() moves from the last key it found.
 */
#include "model/motion_sampler.h"

#include <cmath>

namespace {

RkQuat quat(const RkVec4& v) { return {v.x, v.y, v.z, v.w}; }

// Where `frame` falls: the value it starts from, the one it moves toward, and how far.
struct Span {
    const RkVec4* from = nullptr;
    const RkVec4* to = nullptr;
    f32 t = 0;
};

Span locate(const MotionTrack& track, f32 frame, MotionTrackCursor& cursor)
{
    const std::vector<RkVec4>& v = track.values;
    const u32 count = u32(v.size());
    // The comparison is false for NaN as well as for negative frames, so both sample frame 0.
    if (!(frame > 0))
        frame = 0; // NaN too
    // Constant tracks read only their first value; callers return early on empty values.
    if (lmt::isConstantFormat(track.format))
        return {&v[0], &v[0], 0};
    if (!lmt::isKeyedFormat(track.format)) {
        const f32 last = f32(count) - 1;
        const f32 f = std::min(frame, f32(count));
        // For example, with 20 values, frame 19.4 gives i = 19, the end value as `to` and t = 0.4.
        // Frame 25 is cut to 20, giving t = 1, which is the end value.
        const u32 i = f >= last ? count - 1 : u32(f);
        return {&v[i], i + 1 < count ? &v[i + 1] : &track.end, std::min(f - f32(i), 1.0f)};
    }
    const std::vector<f64>& starts = track.starts;
    u32& k = cursor.key;
    // A cursor left past this track's keys, for instance by another track, starts over from the
    // first key.
    if (k >= count)
        k = 0;
    while (k + 1 < count && frame >= starts[k + 1])
        ++k;
    while (k > 0 && frame < starts[k])
        --k;
    const f64 span = starts[k + 1] - starts[k];
    // t stays within 0 to 1, and a span of no length gives 0, which holds its key.
    const f32 t = span > 0 ? f32(std::min(std::max((frame - starts[k]) / span, 0.0), 1.0)) : 0.0f;
    return {&v[k], k + 1 < count ? &v[k + 1] : &track.end, t};
}

} // namespace

RkQuat rkSameHemisphere(const RkQuat& from, const RkQuat& to)
{
    // Negating every component gives the same rotation, so `to` is unchanged as a rotation while
    // the dot product becomes non-negative.
    return rkDot(from, to) < 0 ? RkQuat{-to.x, -to.y, -to.z, -to.w} : to;
}

RkQuat rkNlerp(const RkQuat& a, const RkQuat& b, f32 t)
{
    const RkQuat c = rkSameHemisphere(a, b);
    return rkNormalize(RkQuat{rkLerp(a.x, c.x, t), rkLerp(a.y, c.y, t), rkLerp(a.z, c.z, t), rkLerp(a.w, c.w, t)});
}

RkVec3 rkSampleMotionVector(const MotionTrack& track, f32 frame, MotionTrackCursor& cursor)
{
    if (track.values.empty() || lmt::isRotationChannel(track.channel))
        return {};
    const Span s = locate(track, frame, cursor);
    return rkLerp(s.from->xyz(), s.to->xyz(), s.t);
}

RkQuat rkSampleMotionRotation(const MotionTrack& track, f32 frame, MotionTrackCursor& cursor)
{
    if (track.values.empty() || !lmt::isRotationChannel(track.channel))
        return RkQuat::identity();
    const Span s = locate(track, frame, cursor);
    // At t == 0 the starting value is returned as stored, with no interpolation or normalising.
    if (s.t == 0)
        return quat(*s.from);
    // Keyed tracks interpolate spherically; per-frame tracks use the cheaper normalised linear
    // form.
    if (lmt::isKeyedFormat(track.format))
        return rkSlerp(quat(*s.from), quat(*s.to), s.t);
    return rkNlerp(quat(*s.from), quat(*s.to), s.t);
}
