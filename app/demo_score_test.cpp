// The score: the per-frame amounts (a larger one on Intel processors), the cap, and the list
// of earlier scores.
#include "app/demo_score.h"

#include <gtest/gtest.h>

#include "app/machine_info.h"

namespace {

// Worked: 7000 × 0.27992386 is about 1959.47 and truncates to 1959; on Intel 7000 × 0.36390102 is
// about 2547.3 and gives 2547; one frame (0.28) gives 0 and four (1.12) give 1; 400000 Intel
// frames would pass 145000 but stop at 99999.
TEST(DemoScore, FramesTimesTheAmountOfTheProcessorCappedAt99999)
{
    struct Case {
        const char* name;
        f32 start;
        u32 frames;
        bool intel;
        s32 points;
    } cases[] = {
        {"7000 frames elsewhere", 0.0f, 7000, false, 1959},
        {"7000 frames on Intel", 0.0f, 7000, true, 2547},
        {"one frame", 0.0f, 1, false, 0},
        {"four frames", 0.0f, 4, false, 1},
        {"at the cap it stays", 99998.9f, 10, true, 99999},
        {"never past the cap", 0.0f, 400000, true, 99999},
    };
    for (const Case& c : cases) {
        f32 score = c.start;
        for (u32 i = 0; i < c.frames; ++i)
            score = demo_score::addFrame(score, c.intel);
        EXPECT_EQ(demo_score::points(score), c.points) << c.name;
        EXPECT_LE(score, demo_score::kMax) << c.name;
    }
}

// After seven pushes only six remain, 700 down to 200, and the first run (100) is gone.
TEST(DemoScore, EarlierScoresKeepTheNewestSixNewestFirst)
{
    ScoreHistory history;
    for (s32 run : {100, 200, 300, 400})
        history.push(run);
    ASSERT_EQ(history.count(), 4u);
    EXPECT_EQ(history.at(0), 400);
    EXPECT_EQ(history.at(1), 300);
    EXPECT_EQ(history.at(2), 200); // the three shown: the latest runs, newest at the top
    for (s32 run : {500, 600, 700})
        history.push(run);
    ASSERT_EQ(history.count(), 6u);
    EXPECT_EQ(history.at(0), 700);
    EXPECT_EQ(history.at(5), 200) << "the oldest dropped out";
}

// Matching is exact: the lower-case Intel text and the empty text both give 0.
TEST(DemoScore, VendorTextsAreNumberedAsTheTableHasThem)
{
    EXPECT_EQ(machineVendorIndex("GenuineIntel"), kVendorIntel);
    EXPECT_EQ(machineVendorIndex("AuthenticAMD"), 2u);
    EXPECT_EQ(machineVendorIndex("Geode by NSC"), 10u);
    EXPECT_EQ(machineVendorIndex("genuineintel"), 0u);
    EXPECT_EQ(machineVendorIndex(""), 0u);
}

} // namespace
