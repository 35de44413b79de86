// Every key format, through the writer and back through the loader and sampler: the writer
// picks the format the values call for, and every frame decodes within the bound it was given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/binary_view.h"
#include "model/motion_sampler.h"
#include "model/motion_testing.h"
#include "tools/motion_key_encoder.h"

namespace {

RkQuat yawPitch(f32 yaw, f32 pitch)
{
    return rkQuatAxisAngle({0, 1, 0}, yaw) * rkQuatAxisAngle({1, 0, 0}, pitch);
}

struct FormatCase {
    const char* name;
    u8 channel;
    f32 bound;
    u8 format;
    std::function<RkVec4(f32)> value;
};

// A hash-like wobble no key reduction can follow.
f32 jitter(f32 f) { return std::sin(f * 12.9898f) * 43758.5453f - std::floor(std::sin(f * 12.9898f) * 43758.5453f); }

const FormatCase kCases[] = {
    {"constant vector", lmt::CH_TRANSLATION, 0.0005f, lmt::KEY_VECTOR_CONSTANT,
     [](f32) { return RkVec4(0.1f, -2.0f, 3.5f, 0); }},
    {"vector keys", lmt::CH_TRANSLATION, 0.0005f, lmt::KEY_VECTOR_KEYS,
     [](f32 f) { return RkVec4(f < 20 ? f * 0.05f : 1.0f, 0.9f, f < 40 ? 0 : (f - 40) * 0.02f, 0); }},
    {"vector every frame", lmt::CH_SCALE, 0.001f, lmt::KEY_VECTOR_FRAMES,
     [](f32 f) { return RkVec4(1 + 0.2f * jitter(f), 1, 1 - 0.2f * jitter(f + 7), 0); }},
    {"constant rotation", lmt::CH_ROTATION, 0.004f, lmt::KEY_ROTATION_CONSTANT,
     [](f32) { return quatValue(yawPitch(-2.0f, 0.7f)); }},
    {"rotation keys", lmt::CH_ROTATION, 0.004f, lmt::KEY_ROTATION_KEYS,
     [](f32 f) { return quatValue(yawPitch(0.05f * f, f < 30 ? 0.0f : 0.02f * (f - 30))); }},
    {"packed rotation every frame", lmt::CH_ROTATION, 0.004f, lmt::KEY_ROTATION_PACKED,
     [](f32 f) { return quatValue(yawPitch(3 * jitter(f), jitter(f + 3) - 0.5f)); }},
    {"exact rotation every frame", lmt::CH_ROOT_ROTATION, 0.0001f, lmt::KEY_ROTATION_FRAMES,
     [](f32 f) { return quatValue(yawPitch(3 * jitter(f), jitter(f + 3) - 0.5f)); }},
};

TEST(MotionKeys, EachFormatDecodesWithinItsBound)
{
    constexpr u32 kFrames = 60;
    for (const FormatCase& c : kCases) {
        SCOPED_TRACE(c.name);
        MotionSource source;
        source.frameCount = kFrames;
        source.loopFrame = 0;
        source.tracks.push_back(motionTrack(c.channel, 0, kFrames, c.value));
        MotionBounds bounds;
        bounds.rotation = bounds.translation = bounds.scale = c.bound;
        rMotionList list;
        loadMotionList(list, {source}, bounds);
        ASSERT_EQ(list.motionCount(), 1u);
        const MotionTrack& track = list.motion(0)->tracks.at(0);
        EXPECT_EQ(track.format, c.format);
        MotionTrackCursor cursor;
        // Forward and then backward, so the keyed cursor moves both ways.
        for (int pass = 0; pass < 2; ++pass)
            for (u32 i = 0; i < kFrames; ++i) {
                const u32 f = pass == 0 ? i : kFrames - 1 - i;
                const RkVec4 want = c.value(f32(f));
                if (lmt::isRotationChannel(c.channel)) {
                    const RkQuat got = rkSampleMotionRotation(track, f32(f), cursor);
                    EXPECT_LE(rotationAngle(got, {want.x, want.y, want.z, want.w}), c.bound) << "frame " << f;
                } else {
                    EXPECT_LE(rkDistance(rkSampleMotionVector(track, f32(f), cursor), want.xyz()), c.bound)
                        << "frame " << f;
                }
            }
    }
}

TEST(MotionKeys, PackedAndKeyedRotationsFollowTheirLayout)
{
    // All bits zero: v = 0, so w = 1 and the rotation is the identity.
    EXPECT_EQ(rkMotionRotationPacked(0), RkQuat::identity());
    // A half turn about -x: w = 0 (v = 1), phi = pi/2 (all x), the x sign bit set.
    const RkQuat half = rkMotionRotationPacked(511u | 2047u << 18 | 1u << 29);
    EXPECT_NEAR(half.x, -1, 1e-6f);
    EXPECT_NEAR(half.w, 0, 1e-6f);
    // Format 6 splits theta over both words; a quarter turn about +y lies all in theta.
    const RkQuat q = rkQuatAxisAngle({0, 1, 0}, kRkPi / 2);
    u32 a, b;
    encodeRotationKey(q, 17, a, b);
    EXPECT_EQ(b >> 24, 17u);
    EXPECT_EQ((a >> 17 | (b & 3) << 15), 131071u);
    EXPECT_LT(rotationAngle(rkMotionRotationKey(a, b), q), 1e-4f);
    // Either hemisphere encodes the same rotation.
    EXPECT_LT(rotationAngle(rkMotionRotationPacked(encodeRotationPacked({-q.x, -q.y, -q.z, -q.w})), q), 0.004f);
}

TEST(MotionKeys, KeyedTracksHoldTheirLastKeyAndNeverDivideByAZeroSpan)
{
    // One key of no duration: that key at every frame.
    MotionTrack one;
    one.format = lmt::KEY_ROTATION_KEYS;
    one.channel = lmt::CH_ROTATION;
    std::vector<u8> data(8);
    u32 a, b;
    const RkQuat q = rkQuatAxisAngle({1, 0, 0}, 0.5f);
    encodeRotationKey(q, 0, a, b);
    rkStoreU32(&data[0], a);
    rkStoreU32(&data[4], b);
    ASSERT_EQ(rkDecodeMotionKeys(RkBinaryView(data), 0, 8, 100, ~0u, one), "");
    MotionTrackCursor cursor;
    for (f32 f : {0.0f, 0.5f, 50.0f, 99.9f})
        EXPECT_LT(rotationAngle(rkSampleMotionRotation(one, f, cursor), q), 1e-4f);
    // Vector keys of durations 0 ... 0: the first ends the track; nothing is divided by zero.
    MotionTrack keys;
    keys.format = lmt::KEY_VECTOR_KEYS;
    keys.channel = lmt::CH_TRANSLATION;
    std::vector<u8> vec(32, 0);
    const f32 x = 2.0f;
    std::memcpy(&vec[0], &x, 4);
    ASSERT_EQ(rkDecodeMotionKeys(RkBinaryView(vec), 0, 32, 10, ~0u, keys), "");
    EXPECT_EQ(keys.values.size(), 1u);
    MotionTrackCursor other;
    const RkVec3 v = rkSampleMotionVector(keys, 5, other);
    EXPECT_EQ(v.x, 2.0f);
}

} // namespace
