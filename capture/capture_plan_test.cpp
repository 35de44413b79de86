// The capture's arithmetic: renders per output frame, output sizes, where each render samples,
// when the world moves, and when pictures are read and written.
#include <gtest/gtest.h>

#include <set>

#include "capture/capture_accumulator.h"
#include "capture/capture_plan.h"

namespace {

CaptureSettings settings(u32 scaling, u32 aa, u32 mb, s32 frames = 1)
{
    CaptureSettings s;
    s.scaling = scaling;
    s.antiAliasing = aa;
    s.motionBlur = mb;
    s.frames = frames;
    return s;
}

TEST(CapturePlan, RendersAndSizesFollowTheSettings)
{
    struct Case {
        u32 scaling, aa, mb, width, height;
        u32 renders, outWidth, outHeight, grid;
        f32 lodBias;
    } cases[] = {
        {CAPTURE_SAME, 4, 2, 1280, 720, 8, 1280, 720, 1, 0},
        {CAPTURE_HALF, 1, 1, 1280, 720, 1, 640, 360, 1, 0},
        {CAPTURE_QUARTER, 2, 1, 1281, 721, 2, 320, 180, 1, 0},
        {CAPTURE_TIMES2, 1, 1, 640, 360, 4, 1280, 720, 2, -1},
        {CAPTURE_TIMES4, 1, 1, 320, 180, 16, 1280, 720, 4, -2},
        {CAPTURE_TIMES8, 2, 3, 100, 50, 384, 800, 400, 8, -3},
        {CAPTURE_TIMES16, 1, 1, 4096, 2304, 256, 65536, 36864, 16, -4},
    };
    for (const Case& c : cases) {
        CapturePlan plan;
        std::string error;
        ASSERT_TRUE(capturePlan(settings(c.scaling, c.aa, c.mb), c.width, c.height, plan, error)) << error;
        EXPECT_EQ(plan.renders, c.renders) << c.scaling;
        EXPECT_EQ(plan.outputWidth, c.outWidth) << c.scaling;
        EXPECT_EQ(plan.outputHeight, c.outHeight) << c.scaling;
        EXPECT_EQ(plan.grid, c.grid) << c.scaling;
        EXPECT_EQ(plan.lodBias, c.lodBias) << c.scaling;
    }
}

TEST(CapturePlan, SizesOfLargePicturesAreCountedIn64Bits)
{
    // A 4096-pixel source enlarged 16 times: 2.4 billion pixels, 38 GB of sums.
    CapturePlan plan;
    std::string error;
    ASSERT_TRUE(capturePlan(settings(CAPTURE_TIMES16, 1, 1), 4096, 2304, plan, error)) << error;
    EXPECT_EQ(plan.outputPixels(), u64(65536) * 36864);
    EXPECT_EQ(CaptureAccumulator::bytesFor(plan), u64(65536) * 36864 * 16);
    // Such sums never go to memory: the capture asks for the temporary file instead.
    CaptureAccumulator sums;
    EXPECT_FALSE(sums.make(plan, "", error));
    EXPECT_NE(error.find("mUseTempFile"), std::string::npos) << error;
}

TEST(CapturePlan, RefusesWhatCannotBeCaptured)
{
    struct Case {
        CaptureSettings settings;
        u32 width, height;
        const char* why;
    } cases[] = {
        {settings(CAPTURE_SAME, 0, 1), 64, 64, "mAntiAliasing"},
        {settings(CAPTURE_SAME, 1, 1, 0), 64, 64, "mCaptureFrame"},
        {settings(7, 1, 1), 64, 64, "mScaling"},
        {settings(CAPTURE_QUARTER, 1, 1), 3, 64, "leaves nothing"},
        // 2^25 samples of 255 would overflow the 32-bit sums.
        {settings(CAPTURE_SAME, 1 << 13, 1 << 12), 64, 64, "samples per output pixel"},
    };
    for (const Case& c : cases) {
        CapturePlan plan;
        std::string error;
        EXPECT_FALSE(capturePlan(c.settings, c.width, c.height, plan, error)) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(CaptureSchedule, EightRendersAnOutputFrameAndTheWorldMovesOnTheFirst)
{
    // mAntiAliasing 4, mMotionBlur 2: eight renders per frame; two frames.
    CapturePlan plan;
    std::string error;
    CaptureSettings s = settings(CAPTURE_SAME, 4, 2, 2);
    s.viewBlurPower = 1.0f;
    s.worldBlurPower = 0.5f;
    ASSERT_TRUE(capturePlan(s, 64, 32, plan, error)) << error;
    CaptureSchedule schedule(plan);
    std::vector<CaptureSchedule::Step> steps;
    for (int i = 0; i < 100; ++i) {
        steps.push_back(schedule.advance());
        if (steps.back().finished)
            break;
    }
    // Two waiting steps, then one per counter value up to P x F + 1.
    ASSERT_EQ(steps.size(), 2u + 2 * 8 + 2);
    EXPECT_FALSE(steps[0].prepare || steps[0].accumulate || steps[1].prepare || steps[1].accumulate);
    u32 reads = 0, writes = 0;
    for (size_t i = 2; i < steps.size(); ++i) {
        const CaptureSchedule::Step& step = steps[i];
        const u32 c = u32(i - 2);
        EXPECT_EQ(step.next.worldMoves, c % 8 == 0) << c;
        // The render prepared at c is read at c + 2.
        EXPECT_EQ(step.accumulate, c >= 2 && c < 18) << c;
        if (step.accumulate) {
            ++reads;
            EXPECT_EQ(u32(step.renderIndex), (c - 2) % 8);
            EXPECT_EQ(step.outputFrame, (c - 2) / 8);
        }
        writes += step.writeFrame;
        EXPECT_EQ(step.writeFrame, c == 9 || c == 17) << c;
        // The world moved in the frame that ends here when the step before prepared a first render.
        EXPECT_EQ(step.worldStep, c == 1 ? 0 : c == 9 ? 1 : -1) << c;
        // Motion blur: m = (h / 4) mod 2 shifts back (1 - (m + 1) / 2) x the power.
        const u32 m = c % 8 / 4;
        EXPECT_FLOAT_EQ(step.next.viewBlur, (1.0f - f32(m + 1) / 2.0f) * 1.0f) << c;
        EXPECT_FLOAT_EQ(step.next.worldBlur, (1.0f - f32(m + 1) / 2.0f) * 0.5f) << c;
    }
    EXPECT_EQ(reads, 16u);
    EXPECT_EQ(writes, 2u);
    EXPECT_TRUE(steps[steps.size() - 2].restorePause);
}

TEST(CaptureSchedule, AntiAliasingSamplesStayInsideTheirCellsForEveryCount)
{
    // n x n cells with n = floor(sqrt(count)) would put sample 8 of 8 below the pixel; the cells
    // are made to hold every render instead.
    for (u32 aa : {2u, 3u, 4u, 5u, 8u, 9u, 16u}) {
        CapturePlan plan;
        std::string error;
        ASSERT_TRUE(capturePlan(settings(CAPTURE_SAME, aa, 1), 64, 64, plan, error));
        CaptureSchedule schedule(plan);
        std::set<std::pair<u32, u32>> cells;
        f32 meanX = 0, meanY = 0;
        for (u32 c = 0; c < aa; ++c) {
            // Offsets from the pixel's sample point stay within the pixel's area around it.
            const CaptureRender r = schedule.renderFor(c);
            ASSERT_GE(r.offsetX, -0.5f) << aa;
            ASSERT_LT(r.offsetX, 0.5f) << aa;
            ASSERT_GE(r.offsetY, -0.5f) << aa;
            ASSERT_LT(r.offsetY, 0.5f) << aa;
            cells.insert({u32((r.offsetX + 0.5f) * f32(plan.jitterColumns)), u32((r.offsetY + 0.5f) * f32(plan.jitterRows))});
            meanX += r.offsetX / f32(aa);
            meanY += r.offsetY / f32(aa);
        }
        EXPECT_EQ(cells.size(), aa) << "every render in a cell of its own, " << aa;
        EXPECT_NEAR(meanX, 0.0f, 0.5f / f32(plan.jitterColumns) + 0.01f) << aa;
        EXPECT_NEAR(meanY, 0.0f, 0.5f / f32(plan.jitterRows) + 0.01f) << aa;
    }
}

TEST(CaptureSchedule, GridRendersCoverEverySubPixelCellOnce)
{
    CapturePlan plan;
    std::string error;
    ASSERT_TRUE(capturePlan(settings(CAPTURE_TIMES4, 1, 1), 32, 16, plan, error));
    CaptureSchedule schedule(plan);
    std::set<std::pair<u32, u32>> cells;
    for (u32 c = 0; c < plan.renders; ++c) {
        const CaptureRender r = schedule.renderFor(c);
        cells.insert({r.cellX, r.cellY});
        // Without anti-aliasing each render samples where its output pixel's sample point lies.
        EXPECT_FLOAT_EQ(r.offsetX, f32(r.cellX) / 4.0f);
        EXPECT_FLOAT_EQ(r.offsetY, f32(r.cellY) / 4.0f);
    }
    EXPECT_EQ(cells.size(), 16u);
    // A plain capture does not move the camera at all.
    ASSERT_TRUE(capturePlan(settings(CAPTURE_SAME, 1, 1), 32, 16, plan, error));
    const CaptureRender plain = CaptureSchedule(plan).renderFor(0);
    EXPECT_EQ(plain.shiftX(), 0.0f);
    EXPECT_EQ(plain.shiftY(), 0.0f);
}

} // namespace
