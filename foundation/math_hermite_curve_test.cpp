#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/math_hermite_curve.h"

namespace {

TEST(HermiteCurve, PassesThroughItsPointsWithoutOvershooting)
{
    // A step: flat, a steep rise, flat again. Monotone points give a monotone curve.
    const RkCurvePoint step[] = {{0, 0}, {0.4f, 0}, {0.5f, 1}, {1, 1}};
    f32 last = -1.0f;
    for (int i = 0; i <= 100; ++i) {
        const f32 x = f32(i) / 100.0f;
        const f32 y = rkMonotoneCurve(step, 4, x);
        EXPECT_GE(y, last - 1e-6f) << x;
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 1.0f);
        last = y;
    }
    for (const RkCurvePoint& p : step)
        EXPECT_FLOAT_EQ(rkMonotoneCurve(step, 4, p.x), p.y);
    // Outside the points it holds the ends; NaN gives the first.
    EXPECT_FLOAT_EQ(rkMonotoneCurve(step, 4, -3.0f), 0.0f);
    EXPECT_FLOAT_EQ(rkMonotoneCurve(step, 4, 7.0f), 1.0f);
    EXPECT_FLOAT_EQ(rkMonotoneCurve(step, 4, std::numeric_limits<f32>::quiet_NaN()), 0.0f);
}

TEST(HermiteCurve, PointsOutOfOrderOrNotFiniteAreLeftOut)
{
    RkHermiteCurve curve = RkHermiteCurve::identity();
    EXPECT_NEAR(curve.evaluate(0.3f), 0.3f, 1e-6f);
    curve.points[3] = {0.1f, 5.0f};                                       // x goes back: left out
    curve.points[5] = {std::numeric_limits<f32>::infinity(), 0.0f};        // left out
    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR(curve.evaluate(f32(i) / 10.0f), f32(i) / 10.0f, 1e-5f);
    // No usable point at all: x itself.
    RkCurvePoint none[2] = {{std::nanf(""), 0}, {std::nanf(""), 1}};
    EXPECT_FLOAT_EQ(rkMonotoneCurve(none, 2, 0.7f), 0.7f);
}

} // namespace
