/*
 * Checks frame statistics and run-to-run statistics against hand-worked numbers. Percentiles are
 * checked by nearest rank, the 1 % low rate is the frame count over the slowest frames' total
 * time, and the repeat figures come from the sample standard deviation. Empty input gives all
 * zeros throughout.
 */
#include "harness/run_statistics.h"

#include <gtest/gtest.h>

namespace {

using harness::frameStatistics;
using harness::percentileMs;
using harness::repeatStatistics;

TEST(RunStatistics, PercentilesByNearestRank)
{
    // Built in descending order, so the expected ranks hold only if the times are ranked by value
    // and not by their input order.
    const std::vector<double> hundred = [] {
        std::vector<double> v;
        for (int i = 100; i >= 1; --i) // unsorted on purpose
            v.push_back(double(i));
        return v;
    }();
    // Nearest rank is ceil(p / 100 x count): 50 % of {1, 2, 3} gives ceil(1.5) = 2, so the
    // second-smallest time; p 0 still yields the smallest time.
    struct Case {
        std::vector<double> frames;
        double p, expected;
    } cases[] = {
        {hundred, 50, 50}, {hundred, 95, 95}, {hundred, 99, 99}, {hundred, 100, 100}, {hundred, 0, 1},
        {{7.0}, 50, 7.0},  {{7.0}, 99, 7.0},  {{1, 2, 3, 4}, 50, 2}, {{1, 2, 3}, 50, 2}, {{}, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.frames) + " p" + std::to_string(c.p));
        EXPECT_DOUBLE_EQ(percentileMs(c.frames, c.p), c.expected);
    }
}

TEST(RunStatistics, OnePercentLowIsTheRateOfTheSlowestFrames)
{
    // 198 frames of 10 ms and two hitches of 50 and 30 ms: the slowest 1 % are the two hitches.
    std::vector<double> frames(198, 10.0);
    frames.insert(frames.begin() + 50, 50.0);
    frames.push_back(30.0);
    const auto s = frameStatistics(frames);
    EXPECT_EQ(s.frames, 200u);
    // 200 frames make 1 % two frames, the 50 and 30 ms hitches: 2 frames in 80 ms is 25 fps.
    EXPECT_DOUBLE_EQ(s.onePercentLowFps, 1000.0 * 2 / 80.0);
    EXPECT_DOUBLE_EQ(s.medianMs, 10.0);
    EXPECT_DOUBLE_EQ(s.p99Ms, 10.0) << "rank 198 of 200: the hitches lie above it";
    EXPECT_DOUBLE_EQ(percentileMs(frames, 100.0), 50.0);
    // The summed time is 198 x 10 + 50 + 30 = 2060 ms.
    EXPECT_NEAR(s.averageFps, 200.0 / (2060.0 / 1000.0), 1e-9);
    // Fewer than 100 frames: the slowest one alone.
    EXPECT_DOUBLE_EQ(frameStatistics({10, 20, 40}).onePercentLowFps, 25.0);
    const auto none = frameStatistics({});
    EXPECT_EQ(none.frames, 0u);
    EXPECT_EQ(none.averageFps, 0.0);
}

TEST(RunStatistics, RepeatsGiveMeanSampleDeviationAndVariation)
{
    // For {100, 110, 90} the squared deviations sum to 200, divided by n - 1 = 2 gives 100, so the
    // deviation is 10 and the variation 10 / 100. {0, 0} has a zero mean, so its variation is 0
    // and not a division by zero.
    struct Case {
        std::vector<double> rates;
        double mean, deviation, variation;
    } cases[] = {
        {{100, 110, 90}, 100, 10, 0.1},
        {{60}, 60, 0, 0},
        {{0, 0}, 0, 0, 0},
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rates));
        const auto s = repeatStatistics(c.rates);
        EXPECT_EQ(s.runs, c.rates.size());
        EXPECT_NEAR(s.mean, c.mean, 1e-9);
        EXPECT_NEAR(s.standardDeviation, c.deviation, 1e-9);
        EXPECT_NEAR(s.coefficientOfVariation, c.variation, 1e-9);
    }
}

} // namespace
