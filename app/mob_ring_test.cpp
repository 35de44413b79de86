#include "app/mob_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/sample_areas.h"
#include "model/model_unit.h"
#include "model/motion_testing.h"
#include "scene/unit_system.h"

namespace {

f32 distance(const RkVec3& a, const RkVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(MobRing, RingsFillOutwardWithCopiesKeptApartAndFacingTheCentre)
{
    // Radius 100, interval 100: the first ring holds floor(2 pi) = 6, the second floor(4 pi) = 12.
    const std::vector<MobSpot> spots = mobRing(20, 100.0f, 100.0f);
    ASSERT_EQ(spots.size(), 20u);
    for (u32 i = 0; i < spots.size(); ++i) {
        const f32 r = std::hypot(spots[i].pos.x, spots[i].pos.z);
        // Indices 0 to 5 fill the first ring and 6 to 17 the second (6 + 12 = 18), so the last two
        // start the third ring at 300.
        EXPECT_NEAR(r, i < 6 ? 100.0f : i < 18 ? 200.0f : 300.0f, 1e-3f) << i;
        EXPECT_EQ(spots[i].pos.y, 0.0f);
        // Facing the centre: the facing direction (sin yaw, cos yaw) points against the position.
        EXPECT_NEAR(std::sin(spots[i].yaw) * spots[i].pos.x + std::cos(spots[i].yaw) * spots[i].pos.z, -r, 1e-2f) << i;
        // Every earlier spot is checked, not only neighbours, so copies on adjacent rings must
        // also keep the interval, with 0.1 of slack for rounding.
        for (u32 j = 0; j < i; ++j)
            EXPECT_GE(distance(spots[i].pos, spots[j].pos), 99.9f) << i << " and " << j;
    }
}

TEST(MobRing, DegenerateSettingsGiveFewOrNoSpots)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    struct Case {
        u32 count;
        f32 radius, interval;
        size_t spots;
    } cases[] = {
        {0, 100, 100, 0},   {5, -1, 100, 0},          {5, 100, 0, 0},   {5, 100, -3, 0},
        {5, nan, 100, 0},   {5, 100, inf, 0},         {5, inf, 100, 0}, {1, 0, 100, 1},
        {3, 0, 100, 3},     {~0u, 100, 100, kMaxMobs}, {5, 100, 1e-30f, 5},
    };
    // The rows cover a zero count, a negative radius, a zero, negative or non-finite interval or
    // radius, radius 0 with its centre copy, a huge count cut to kMaxMobs, and a tiny interval
    // that still gives the count asked for.
    for (const Case& c : cases)
        EXPECT_EQ(mobRing(c.count, c.radius, c.interval).size(), c.spots) << c.count << " " << c.radius << " " << c.interval;
    // Radius 0: one copy at the centre, then rings from `interval` out.
    const std::vector<MobSpot> spots = mobRing(3, 0.0f, 50.0f);
    EXPECT_EQ(distance(spots[0].pos, RkVec3(0, 0, 0)), 0.0f);
    EXPECT_NEAR(std::hypot(spots[1].pos.x, spots[1].pos.z), 50.0f, 1e-3f);
}

TEST(MobRing, TheCrowdSamplePlacesCopiesAndReplacesThemOnTheNextPlace)
{
    rModel model;
    loadChainModel(model, {0, 1, 2});
    sUnit units;
    aSample3 area;
    area.mMobCount = 7;
    area.mRadius = 2.0f;
    area.mInterval = 2.0f;
    area.placeMobs();
    EXPECT_EQ(area.mobCount(), 0u) << "no model, no copies";

    area.mpModel = &model;
    area.placeMobs();
    ASSERT_EQ(area.mobCount(), 7u);
    const std::vector<MobSpot> spots = mobRing(7, 2.0f, 2.0f);
    for (u32 i = 0; i < 7; ++i) {
        auto* mob = rkCast<uModel>(area.mob(i));
        ASSERT_NE(mob, nullptr);
        EXPECT_EQ(mob->model(), &model);
        EXPECT_EQ(mob->moveLine(), 2u);
        // Exact equality with mobRing's spots means placeMobs keeps the ring's order and copies
        // the positions unchanged.
        EXPECT_EQ(distance(mob->mPos, spots[i].pos), 0.0f) << i;
    }
    area.mMobCount = 3;
    area.placeMobs();
    units.move();
    units.move();
    EXPECT_EQ(area.mobCount(), 3u);
    EXPECT_EQ(units.mMoveLine[2].unitCount(), 3u) << "the earlier copies went";
    area.exit();
    units.move();
    units.move();
    EXPECT_EQ(units.mMoveLine[2].unitCount(), 0u);
}

} // namespace
