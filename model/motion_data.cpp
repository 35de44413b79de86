/*
 * Turns a track's raw key bytes into decoded values and key start frames, and checks a motion's
 * header values before playback relies on them. rkDecodeMotionKeys takes the stride from the key
 * format, checks that the format suits the channel and that the data lies in the file and covers
 * the needed count, then reads each value through readValue. readValue decodes formats 6 and 7
 * from their packed polar bits and reads every other format as three floats, refusing values that
 * are not finite or exceed 1e9. Keyed formats also add up key durations into the track's starts.
 * rkCheckMotion checks counts and root and end values, and makes the rotations unit length.
 */
#include "model/motion_data.h"

#include <algorithm>
#include <cmath>

#include "foundation/binary_view.h"

namespace {

constexpr f32 kHalfPi = kRkPi / 2;

// Formats 6 and 7 share the shape: angles phi and theta on the unit sphere's first octant,
// v = sqrt(1 - w), and the signs of x, y, z.
RkQuat polarRotation(f32 phi, f32 theta, f32 v, u32 signs)
{
    // Example: v = 0 gives w = 1 and s = 0, so x, y and z are 0 (the identity); v = 1 gives w = 0
    // and s = 1, and with phi = pi/2 and theta = 0 the result is x = 1. The max keeps rounding
    // from putting a negative under the root.
    const f32 w = 1 - v * v;
    const f32 s = std::sqrt(std::max(0.0f, 1 - w * w));
    RkQuat q{std::sin(phi) * std::cos(theta) * s, std::sin(theta) * s, std::cos(phi) * std::cos(theta) * s, w};
    // Sign bit 0 belongs to x, bit 1 to y and bit 2 to z.
    if (signs & 1)
        q.x = -q.x;
    if (signs & 2)
        q.y = -q.y;
    if (signs & 4)
        q.z = -q.z;
    return rkNormalize(q);
}

// No stage spans a billion units; values within it keep every sum and difference that playback
// forms (interpolation, root motion carried over loops) finite.
constexpr f32 kMaxMotionValue = 1e9f;

bool usable(f32 x) { return std::isfinite(x) && std::fabs(x) <= kMaxMotionValue; }
bool usable(const RkVec4& v) { return usable(v.x) && usable(v.y) && usable(v.z) && usable(v.w); }

std::string n(u64 value) { return rkNumberText(value); }

RkVec4 quatValue(const RkQuat& q) { return {q.x, q.y, q.z, q.w}; }

// One value of a frame, constant or key of `format` at `at`; false for a value that is not usable.
bool readValue(const RkBinaryView& b, u64 at, u32 format, RkVec4& out)
{
    // Formats 6 and 7 are integers whose decoded parts are bounded sines, cosines and v in 0 to 1,
    // so they need no usable() check.
    switch (format) {
    case lmt::KEY_ROTATION_KEYS:
        out = quatValue(rkMotionRotationKey(b.u32At(at), b.u32At(at + 4)));
        return true;
    case lmt::KEY_ROTATION_PACKED:
        out = quatValue(rkMotionRotationPacked(b.u32At(at)));
        return true;
    default: break;
    }
    // Vector formats keep x, y, z with w = 0; formats 3 and 4 rebuild w from x, y, z.
    const RkVec4 v{b.f32At(at), b.f32At(at + 4), b.f32At(at + 8), 0};
    if (!usable(v))
        return false;
    out = lmt::isRotationFormat(format) ? quatValue(rkMotionRotationXyz(v.x, v.y, v.z)) : v;
    return true;
}

u32 keyDuration(const RkBinaryView& b, u64 at, u32 format)
{
    // Only called for keyed formats: format 6 keeps its span in the top byte of its second word,
    // format 9 in the word at byte 12.
    return format == lmt::KEY_ROTATION_KEYS ? b.u32At(at + 4) >> 24 : b.u32At(at + 12);
}

} // namespace

bool MotionData::hasScale() const
{
    for (const MotionTrack& t : tracks)
        if (t.channel == lmt::CH_SCALE)
            return true;
    return false;
}

RkQuat rkMotionRotationXyz(f32 x, f32 y, f32 z)
{
    // The clamp makes x, y, z of length just over 1 give w = 0 rather than a NaN.
    const f32 w = std::sqrt(std::max(0.0f, 1 - x * x - y * y - z * z));
    return rkNormalize(RkQuat{x, y, z, w});
}

RkQuat rkMotionRotationPacked(u32 c)
{
    const f32 phi = f32(c & 0x1FF) * kHalfPi / 511;
    const f32 theta = f32(c >> 9 & 0x1FF) * kHalfPi / 511;
    const f32 v = f32(c >> 18 & 0x7FF) / 2047;
    return polarRotation(phi, theta, v, c >> 29);
}

RkQuat rkMotionRotationKey(u32 a, u32 b)
{
    // Theta has 17 bits, 15 from the top of `a` and 2 from the bottom of `b`; for example a >> 17
    // = 32767 with b & 3 = 3 gives 131071, that is pi/2.
    const f32 phi = f32(a & 0x1FFFF) * kHalfPi / 131071;
    const f32 theta = f32((a >> 17) | (b & 3) << 15) * kHalfPi / 131071;
    const f32 v = f32(b >> 2 & 0x7FFFF) / 524287;
    return polarRotation(phi, theta, v, b >> 21 & 7);
}

std::string rkDecodeMotionKeys(const RkBinaryView& b, u64 at, u64 size, u32 frameCount, u32 keyCount,
                               MotionTrack& track)
{
    // Emptied first so values from an earlier decode never mix with this one.
    track.values.clear();
    track.starts.clear();
    const u32 format = track.format;
    const u32 stride = lmt::keySize(format);
    const bool fitsChannel = lmt::isRotationChannel(track.channel) ? lmt::isRotationFormat(format)
                                                                   : lmt::isVectorFormat(format);
    // An unknown format, or one that does not suit the channel, is not an error; the track keeps
    // no values.
    if (stride == 0 || !fitsChannel)
        return {}; // reads as the zero vector or the identity rotation
    if (!b.has(at, size))
        return "its key data (" + n(size) + " bytes at " + n(at) + ") runs past the end of the file";
    // Bytes beyond a whole key are ignored.
    u64 count = size / stride;
    if (keyCount != ~0u) {
        if (keyCount > count)
            return "it counts " + n(keyCount) + " keys but its data holds " + n(count);
        count = keyCount;
    }
    if (lmt::isConstantFormat(format)) {
        if (count < 1)
            return "its constant value is missing";
        count = 1;
    } else if (lmt::isKeyedFormat(format)) {
        if (count < 1)
            return "it has no keys";
    } else {
        // Per-frame data needs a value for each frame and reads exactly frameCount, even when more
        // follow.
        if (count < frameCount)
            return "its data holds " + n(count) + " frames of " + n(frameCount);
        count = frameCount;
    }
    track.values.reserve(count);
    f64 start = 0;
    for (u64 i = 0; i < count; ++i) {
        const u64 key = at + i * stride;
        RkVec4 value;
        if (!readValue(b, key, format, value))
            return "value " + n(i) + " is not a finite number within 1e9";
        track.values.push_back(value);
        if (!lmt::isKeyedFormat(format))
            continue;
        // Example: durations 10, 5, 0 push starts 0, 10, 15, and after the loop another 15, so the
        // last key spans nothing; the break can leave fewer values than count.
        track.starts.push_back(start);
        const u32 duration = keyDuration(b, key, format);
        start += duration;
        if (duration == 0)
            break; // the last key
    }
    if (lmt::isKeyedFormat(format))
        track.starts.push_back(start); // where the last key's span ends
    return {};
}

std::string rkCheckMotion(MotionData& m)
{
    if (m.frameCount == 0)
        return "it has no frames";
    // loopFrame is compared as unsigned only once loops() has shown it is not negative.
    if (m.loops() && u32(m.loopFrame) >= m.frameCount)
        return "its loop frame " + n(u32(m.loopFrame)) + " is not below its frame count " + n(m.frameCount);
    if (!usable(RkVec4(m.rootTrans, 0)) || !usable({m.rootQuat.x, m.rootQuat.y, m.rootQuat.z, m.rootQuat.w}))
        return "its root movement is not a finite number within 1e9";
    // Made unit length so playback can interpolate it as a rotation.
    m.rootQuat = rkNormalize(m.rootQuat);
    for (MotionTrack& t : m.tracks) {
        if (!usable(t.end) || !usable(t.weight))
            return "track of joint " + n(t.joint) + ": its end value or weight is not a finite number within 1e9";
        // Rotation end values are normalised as the keys are; vector end values stay as read.
        if (lmt::isRotationChannel(t.channel))
            t.end = quatValue(rkNormalize(RkQuat{t.end.x, t.end.y, t.end.z, t.end.w}));
    }
    return {};
}
