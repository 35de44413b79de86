// Shadow lights: each shape's strength at points (edges, degenerate ranges and cones included),
// and their strengths reaching the light selection's shadow masks.
#include "model/shadow_lights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "foundation/math_quaternion.h"
#include "model/light_testing.h"

namespace {

// Multiplying by this converts degrees to radians for std::sin and std::cos.
constexpr f32 kDegrees = kRkPi / 180.0f;

// A point `distance` from the origin, `degrees` off the -y axis towards +x.
RkVec3 offAxis(f32 distance, f32 degrees)
{
    return {distance * std::sin(degrees * kDegrees), -distance * std::cos(degrees * kDegrees), 0};
}

// A table row: a label for failures, the settings to apply, the point to probe and the strength
// expected there.
struct Case {
    const char* what;
    std::function<void(uShadowLight&)> setUp;
    RkVec3 point;
    f32 strength;
};

template <class T> std::function<void(uShadowLight&)> with(std::function<void(T&)> f)
{
    // This lets one Case type drive every shape: the caller picks a matching light, so the cast
    // holds.
    return [f](uShadowLight& s) { f(static_cast<T&>(s)); };
}

void check(uShadowLight& light, const Case& c)
{
    c.setUp(light);
    const f32 g = light.strengthAt(c.point);
    // The finiteness check catches a NaN, for which EXPECT_NEAR alone would report a bare
    // mismatch.
    EXPECT_TRUE(std::isfinite(g)) << c.what;
    EXPECT_NEAR(g, c.strength, 2e-4f) << c.what;
}

TEST(ShadowLights, PointAndCapsuleFadeFromStartToEnd)
{
    // A fade of 1 to 3 at intensity 0.8: distance 2 lies half way, so it expects 0.4.
    auto point = with<uPointShadowLight>([](uPointShadowLight& s) {
        s.mIntensity = 0.8f;
        s.mStart = 1;
        s.mEnd = 3;
    });
    auto sameEnds = with<uPointShadowLight>([](uPointShadowLight& s) { s.mStart = s.mEnd = 2; });
    auto endBeforeStart = with<uPointShadowLight>([](uPointShadowLight& s) {
        s.mStart = 2;
        s.mEnd = 1;
    });
    const Case points[] = {
        {"at the centre", point, {0, 0, 0}, 0.8f},
        {"exactly at mStart", point, {1, 0, 0}, 0.8f},
        {"half way", point, {0, 2, 0}, 0.4f},
        {"exactly at mEnd", point, {0, 0, 3}, 0.0f},
        {"beyond mEnd", point, {4, 0, 0}, 0.0f},
        {"mEnd = mStart, at it", sameEnds, {2, 0, 0}, 1.0f},
        {"mEnd = mStart, just beyond", sameEnds, {2.001f, 0, 0}, 0.0f},
        {"mEnd before mStart: a hard edge at mStart", endBeforeStart, {1.5f, 0, 0}, 1.0f},
        {"mEnd before mStart, beyond", endBeforeStart, {2.5f, 0, 0}, 0.0f},
    };
    // Each case gets a fresh light, so no setting carries over from one row to the next.
    for (const Case& c : points) {
        uPointShadowLight light;
        check(light, c);
    }

    auto capsule = with<uCapsuleShadowLight>([](uCapsuleShadowLight& s) {
        s.mPosA = {0, 0, 0};
        s.mPosB = {0, 4, 0};
        s.mStart = 1;
        s.mEnd = 3;
    });
    auto collapsed = with<uCapsuleShadowLight>([](uCapsuleShadowLight& s) {
        s.mPosA = s.mPosB = {1, 0, 0};
        s.mStart = 0;
        s.mEnd = 2;
    });
    // The point (2, 2, 0) is 2 from the segment, giving (3 - 2) / (3 - 1) = 0.5. (0, 6, 0) lies 2
    // beyond end B, giving the same 0.5.
    const Case capsules[] = {
        {"beside the segment", capsule, {2, 2, 0}, 0.5f},
        {"beyond end B", capsule, {0, 6, 0}, 0.5f},
        {"at mStart below end A", capsule, {0, -1, 0}, 1.0f},
        {"on the segment", capsule, {0, 3, 0}, 1.0f},
        {"both ends at one point: a point", collapsed, {2, 0, 0}, 0.5f},
    };
    for (const Case& c : capsules) {
        uCapsuleShadowLight light;
        check(light, c);
    }
}

TEST(ShadowLights, SpotConesAndTheirDegenerateForms)
{
    // The range of 10 to 20 puts a point 5 out at full range strength, so those rows test only the
    // cone.
    auto spot = [](f32 cone, f32 spread, RkVec3 dir = {0, -1, 0}) {
        return with<uSpotShadowLight>([=](uSpotShadowLight& s) {
            s.mDir = dir;
            s.mStart = 10;
            s.mEnd = 20;
            s.mCone = cone;
            s.mSpread = spread;
        });
    };
    // mCone 60 with mSpread 20 gives edges at 30 and 20 degrees off the axis. For spread 90,
    // 0.7457 is (cos 15 - cos 30) / (1 - cos 30): the inner edge is taken as the axis itself.
    const Case cases[] = {
        {"on the axis", spot(60, 20), offAxis(5, 0), 1.0f},
        {"on the axis, half way out", spot(60, 20), offAxis(15, 0), 0.5f},
        {"on the axis beyond mEnd", spot(60, 20), offAxis(25, 0), 0.0f},
        {"inside the inner cone", spot(60, 20), offAxis(5, 19), 1.0f},
        // (cos 25 - cos 30) / (cos 20 - cos 30)
        {"between the cones", spot(60, 20), offAxis(5, 25), 0.5468f},
        {"between the cones, half way out", spot(60, 20), offAxis(15, 25), 0.2734f},
        {"outside the cone", spot(60, 20), offAxis(5, 31), 0.0f},
        {"behind the light", spot(60, 20), {0, 5, 0}, 0.0f},
        {"at the apex", spot(60, 20), {0, 0, 0}, 1.0f},
        {"spread 0: just inside is full", spot(60, 0), offAxis(5, 29.9f), 1.0f},
        {"spread 0: just outside is none", spot(60, 0), offAxis(5, 30.1f), 0.0f},
        {"spread above the cone: the whole cone fades", spot(60, 90), offAxis(5, 15), 0.7457f},
        {"cone 0 shadows nothing, not even the axis", spot(0, 0), offAxis(5, 0), 0.0f},
        {"a zero-length direction points down", spot(60, 20, {0, 0, 0}), offAxis(5, 0), 1.0f},
        {"a direction that is not a number points down", spot(60, 20, {NAN, 0, 0}), offAxis(5, 0), 1.0f},
    };
    for (const Case& c : cases) {
        uSpotShadowLight light;
        check(light, c);
    }

    // Aimed at a point, the direction follows it.
    uSpotShadowLight aimed;
    aimed.mStart = 10;
    aimed.mEnd = 20;
    aimed.mCone = 60;
    aimed.mSpread = 0;
    // Mode 1 aims from the apex at the origin towards mTargetPos, so the axis becomes +x.
    aimed.mTargetMode = 1;
    aimed.mTargetPos = {5, 0, 0};
    // (3, 0, 0) lies on the new axis, inside mStart, so it is at full strength. The point straight
    // down is 90 degrees off, beyond the 30 degree edge, so it gets none.
    EXPECT_EQ(aimed.strengthAt({3, 0, 0}), 1.0f);
    EXPECT_EQ(aimed.strengthAt(offAxis(5, 0)), 0.0f);
}

TEST(ShadowLights, CuboidFadesOutsideItsFacesAndFromDecayStartInside)
{
    // The rows rely on faces at 1 from the centre. For example, (1.5, 1.5, 0) is 0.7071 from the
    // corner, giving 1 - 0.7071 = 0.2929.
    auto box = [](f32 start, f32 end, f32 decay) {
        return with<uCuboidShadowLight>([=](uCuboidShadowLight& s) {
            s.mStart = start;
            s.mEnd = end;
            s.mDecayStart = decay;
        });
    };
    auto turned = with<uCuboidShadowLight>([](uCuboidShadowLight& s) {
        // After a 90 degree turn the long side lies along -z, so 2.5 out is inside along z but
        // outside along x.
        s.mRightFace = 3; // along world -z once turned
        s.setAngles({0, 90, 0});
    });
    const Case cases[] = {
        {"inside", box(0, 1, 0), {0, 0, 0}, 1.0f},
        {"on a face", box(0, 1, 0), {1, 0, 0}, 1.0f},
        {"half way out", box(0, 1, 0), {1.5f, 0, 0}, 0.5f},
        {"at mEnd beyond a face", box(0, 1, 0), {0, -2, 0}, 0.0f},
        {"off a corner: the straight distance", box(0, 1, 0), {1.5f, 1.5f, 0}, 0.2929f},
        {"mStart outside the faces", box(0.5f, 1.5f, 0), {2, 0, 0}, 0.5f},
        {"decay start: deep inside", box(0, 1, 0.5f), {0, 0, 0}, 1.0f},
        {"decay start: a quarter inside", box(0, 1, 0.5f), {0.75f, 0, 0}, 0.8333f},
        {"decay start: on a face", box(0, 1, 0.5f), {0, 0, 1}, 0.6667f},
        {"mEnd 0: a hard edge at the faces", box(0, 0, 0), {1, 0, 0}, 1.0f},
        {"mEnd 0, just outside", box(0, 0, 0), {1.01f, 0, 0}, 0.0f},
        {"turned: its long side along -z", turned, {0, 0, -2.5f}, 1.0f},
        {"turned: short along +x", turned, {2.5f, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        uCuboidShadowLight light;
        // These are set before setUp, so box rows override them while the turned rows keep 0 and
        // 1.
        light.mStart = 0;
        light.mEnd = 1;
        check(light, c);
    }
}

TEST(ShadowLights, RegisteredShapesDimTheLightsOfTheirChannels)
{
    LightStage stage;
    auto* capsule = stage.add<uCapsuleShadowLight>();
    capsule->mGroup = 0x1; // channel 0
    capsule->mPosA = {0, 0, 0};
    capsule->mPosB = {0, 2, 0};
    capsule->mStart = 1;
    capsule->mEnd = 3;
    auto* spot = stage.add<uSpotShadowLight>();
    spot->mGroup = 0x2; // channel 1
    spot->mPos = {0, 10, 0};
    spot->mStart = 20;
    spot->mEnd = 30;
    spot->mCone = 10;
    spot->mSpread = 0;
    stage.activate();
    // Both lights joined the light system when the stage activated them.
    ASSERT_EQ(stage.lights.shadowLightCount(), 2u);

    ShadowMaskTable table;
    // At (2, 1, 0) the capsule is 2 away, giving 0.5 on channel 0. The spot's cone reaches 5
    // degrees off its axis, and the point is about 12.5 degrees off, so channel 1 stays 0.
    rkShadowMasks(stage.lights.lists(), {{2, 1, 0}, 0.5f, ~0u}, 0, table);
    EXPECT_NEAR(table.entry[0][0], 0.5f, 1e-5f); // 2 from the segment
    EXPECT_EQ(table.entry[0][1], 0.0f);          // outside the spot's cone
    // At the origin the capsule contains the point, and the spot is 10 straight above it, within
    // mStart, so both channels are full.
    rkShadowMasks(stage.lights.lists(), {{0, 0, 0}, 0.5f, ~0u}, 0, table);
    EXPECT_EQ(table.entry[0][0], 1.0f);
    EXPECT_EQ(table.entry[0][1], 1.0f); // straight below the spot
    EXPECT_EQ(table.dimming(0x1), 0.0f);

    stage.units.removeUnit(spot);
    // Deleting runs the destructor, which takes the spot out of the light system and leaves one
    // shadow light.
    delete spot;
    EXPECT_EQ(stage.lights.shadowLightCount(), 1u);
}

} // namespace
