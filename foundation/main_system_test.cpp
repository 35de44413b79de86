#include "foundation/main_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <vector>

#include "foundation/fake_frame_clock.h"

namespace {

// The main system as the engine runs it: 30 nominal frames per second, variable rate.
struct Timing : ::testing::Test {
    FakeFrameClock clock;
    sMain main{&clock};
    Timing()
    {
        main.mFps = 30.0f;
        main.mMaxFps = 10000.0f;
        main.frameStep(); // the first frame only settles the clock
    }
    float frameAfter(double seconds)
    {
        clock.advanceSeconds(seconds);
        main.frameStep();
        return main.mDeltaTime;
    }
};

TEST_F(Timing, VariableRateMeasuresClampsAndAbsorbsStalls)
{
    EXPECT_NEAR(frameAfter(1.0 / 30), 1.0f, 0.01f);
    EXPECT_NEAR(frameAfter(0.5 / 30), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(frameAfter(1.0), 16.0f); // clamped, not 30
    EXPECT_NEAR(frameAfter(1.0 / 30), 15.0f, 0.05f); // what the clamp held back follows
    float delayBefore = main.mDelayFrame;
    EXPECT_FLOAT_EQ(frameAfter(5.0), 1.0f); // a stall counts as one frame
    EXPECT_NEAR(main.mDelayFrame - delayBefore, 149.0f, 0.5f);
}

TEST_F(Timing, NeverRunsFasterThanTheMaximumRate)
{
    main.mMaxFps = 60.0f;
    clock.sleptMs = 0;
    float delta = frameAfter(0.0);
    EXPECT_GE(delta, 0.5f - 0.001f); // 30/60 of a frame at least
    EXPECT_GT(clock.sleptMs, 10u);  // most of the wait sleeps instead of spinning
}

TEST_F(Timing, GlobalSpeedScalesAfterTheClamp)
{
    main.mGlobalSpeed = 0.5f;
    EXPECT_NEAR(frameAfter(1.0 / 30), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(frameAfter(1.0), 8.0f);
}

TEST_F(Timing, FixedRateWaitsForSlotsAndDoesNotMakeUpLateFrames)
{
    main.setFrameWait(true);
    main.frameStep();
    clock.advanceSeconds(0.1); // a frame that took three slots
    clock.sleptMs = 0;
    main.frameStep();
    EXPECT_EQ(clock.sleptMs, 0u);
    EXPECT_FLOAT_EQ(main.mDeltaTime, 1.0f);
    // The late frame's own slot is not made up: of the next three frames, one starts at once
    // (its slot began while the late frame ran) and the others wait a full slot each.
    for (int i = 0; i < 3; ++i) {
        main.frameStep();
        EXPECT_FLOAT_EQ(main.mDeltaTime, 1.0f);
    }
    EXPECT_NEAR(double(clock.sleptMs), 2000.0 / 30, 3.0);
}

TEST_F(Timing, SurvivesAStalledOrBackwardCounter)
{
    clock.advancePerRead = 0;
    clock.sleepsAdvance = false;
    main.frameStep(); // returns although time never moves
    EXPECT_GE(main.mDeltaTime, 0.0f);
    main.setFrameWait(true);
    main.frameStep();
    EXPECT_FLOAT_EQ(main.mDeltaTime, 1.0f);

    main.setFrameWait(false);
    clock.advancePerRead = 10000;
    clock.sleepsAdvance = true;
    clock.ticks -= FakeFrameClock::kFrequency; // the counter jumps back a second
    main.frameStep();
    EXPECT_GE(main.mDeltaTime, 0.0f);
    EXPECT_LE(main.mDeltaTime, main.mDeltaTimeLimite);
}

TEST_F(Timing, TimerStaysRightAfterMonthsOfUptime)
{
    main.resetTimer();
    clock.advanceSeconds(200.0 * 86400); // a naive ticks * 1000 overflows after 106 days
    main.frameStep();
    EXPECT_NEAR(double(main.mTimer), 200.0 * 86400 * 1000, 2.0);
    EXPECT_EQ(main.mFrameTimer, u32(30ull * main.mTimer / 1000));
}

TEST_F(Timing, SkipRunsExactlyOnePausedFrame)
{
    main.mPause = true;
    frameAfter(1.0 / 30);
    EXPECT_FALSE(main.unitsMove());
    main.skip();
    std::vector<bool> moved;
    for (int i = 0; i < 4; ++i) {
        frameAfter(1.0 / 30);
        moved.push_back(main.unitsMove());
    }
    EXPECT_EQ(moved, (std::vector<bool>{true, false, false, false}));
    main.mPause = false;
    frameAfter(1.0 / 30);
    EXPECT_TRUE(main.unitsMove());
}

TEST_F(Timing, MeasuresTheActualRate)
{
    for (int i = 0; i < 70; ++i)
        frameAfter(1.0 / 60);
    EXPECT_NEAR(main.mActualFps, 60.0f, 2.0f);
}

TEST(ProcessorName, IsTidied)
{
    EXPECT_EQ(sMain::tidyProcessorName("   Intel(R)  Core(TM)\t i7   CPU "), "Intel(R) Core(TM) i7 CPU ");
    EXPECT_EQ(sMain::tidyProcessorName(""), "");
    EXPECT_EQ(sMain::tidyProcessorName(std::string(400, 'x')).size(), 255u);
}

TEST(JobThreadNum, IsClamped)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.setJobThreadNum(0);
    EXPECT_EQ(main.mJobThreadNum, 1u);
    main.setJobThreadNum(100);
    EXPECT_EQ(main.mJobThreadNum, std::min(8u, main.mCPULogicalProcessorNum));
    EXPECT_GE(main.mCPUCoreNum, 1u);
    EXPECT_FALSE(main.processorName().empty());
}

// Jobs: every job once, whatever the thread count, mode and list length.
struct JobLog {
    std::vector<std::atomic<int>> runs;
    std::vector<std::atomic<int>> thread;
    std::atomic<int> parallelSeen{0};
    std::atomic<int> serialSeen{0};
    sMain* main = nullptr;
    explicit JobLog(size_t n) : runs(n), thread(n) {}
    void record(size_t job)
    {
        runs[job]++;
        thread[job] = main->currentJobThreadIndex();
        (gRkParallelSystems && gRkParallelAllocators ? parallelSeen : serialSeen)++;
    }
};

struct JobArg {
    JobLog* log;
    size_t job;
};

void job0(void* a) { static_cast<JobArg*>(a)->log->record(static_cast<JobArg*>(a)->job); }
void job1(void* a, void* value)
{
    auto* arg = static_cast<JobArg*>(a);
    EXPECT_EQ(value, reinterpret_cast<void*>(uintptr_t(0x100 + arg->log->main->currentJobThreadIndex())));
    arg->log->record(arg->job);
}
void job2(void* a, intptr_t param) { static_cast<JobLog*>(a)->record(size_t(param)); }
void job3(void* a, void*, intptr_t param) { static_cast<JobLog*>(a)->record(size_t(param)); }

void runJobs(sMain& main, JobLog& log, std::vector<JobArg>& args, int mode)
{
    for (size_t j = 0; j < log.runs.size(); ++j) {
        args[j] = {&log, j};
        switch (mode) {
        case 0: main.addJob(&job0, &args[j]); break;
        case 1: main.addJob(&job1, &args[j]); break;
        case 2: main.addJob(&job2, &log, intptr_t(j)); break;
        case 3: main.addJob(&job3, &log, intptr_t(j)); break;
        }
    }
    main.dispatchJobs(mode);
}

TEST(Jobs, EveryJobRunsExactlyOnce)
{
    FakeFrameClock clock;
    sMain main(&clock);
    for (u32 i = 0; i < sMain::kMaxJobThreads; ++i)
        main.setJobThreadValue(i, reinterpret_cast<void*>(uintptr_t(0x100 + i)));
    for (bool staticScheduling : {false, true}) {
        for (u32 threads = 1; threads <= 8; ++threads) {
            for (int mode = 0; mode < 4; ++mode) {
                main.mStaticJobScheduling = staticScheduling;
                main.mJobThreadNum = threads; // past the clamp: exercise all eight records
                main.frameStep();
                const size_t jobs = 20000; // more than the list ever held at once
                JobLog log(jobs);
                log.main = &main;
                std::vector<JobArg> args(jobs);
                runJobs(main, log, args, mode);
                for (size_t j = 0; j < jobs; ++j)
                    ASSERT_EQ(log.runs[j].load(), 1) << "job " << j << " threads " << threads << " mode " << mode;
                EXPECT_EQ(main.jobCount(), 0u);
                if (threads == 1)
                    EXPECT_EQ(log.parallelSeen.load(), 0);
                else
                    EXPECT_EQ(log.serialSeen.load(), 0);
                EXPECT_FALSE(gRkParallelSystems.load());
                EXPECT_FALSE(gRkParallelAllocators.load());
            }
        }
    }
}

// Dispatches of a few jobs, one right after another, with the kind and the thread count
// changing between them: workers that wake late, join a later dispatch than the one that woke
// them, or find it closed must still run every job exactly once and never hang the main thread.
TEST(Jobs, ShortDispatchesBackToBackRunEveryJobOnce)
{
    FakeFrameClock clock;
    sMain main(&clock);
    std::mt19937 random(5);
    std::vector<std::atomic<int>> runs(64);
    for (int dispatch = 0; dispatch < 3000; ++dispatch) {
        main.mStaticJobScheduling = random() % 3 == 0;
        main.mJobThreadNum = 2 + random() % 7;
        main.frameStep();
        size_t jobs = 2 + random() % (runs.size() - 1);
        for (size_t j = 0; j < jobs; ++j)
            main.addJob([](void* a) { ++*static_cast<std::atomic<int>*>(a); }, &runs[j]);
        main.dispatchJobs(0);
        for (size_t j = 0; j < runs.size(); ++j)
            ASSERT_EQ(runs[j].exchange(0), j < jobs ? 1 : 0) << "dispatch " << dispatch << " job " << j;
    }
}

TEST(Jobs, StaticSchedulingAssignsJobsByNumber)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.mStaticJobScheduling = true;
    main.mJobThreadNum = 3;
    main.frameStep();
    JobLog log(7);
    log.main = &main;
    std::vector<JobArg> args(7);
    runJobs(main, log, args, 0);
    std::vector<int> threads;
    for (auto& t : log.thread)
        threads.push_back(t.load());
    EXPECT_EQ(threads, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST(Jobs, OneThreadRunsEverythingOnTheMainThreadInOrder)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.mJobThreadNum = 1;
    main.frameStep();
    static std::vector<int> order;
    order.clear();
    static std::vector<int> ids = {0, 1, 2, 3, 4};
    for (int& id : ids)
        main.addJob([](void* a) { order.push_back(*static_cast<int*>(a)); }, &id);
    main.dispatchJobs(0);
    EXPECT_EQ(order, ids);
    EXPECT_TRUE(main.jobThreadsStarted()); // the workers exist all the same
    EXPECT_EQ(main.currentJobThreadIndex(), 0);
}

TEST(Jobs, StopJoinsWorkersAndLaterDispatchesStillRun)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.mJobThreadNum = 4;
    main.frameStep();
    std::atomic<int> ran{0};
    for (int i = 0; i < 50; ++i)
        main.addJob([](void* a) { ++*static_cast<std::atomic<int>*>(a); }, &ran);
    main.dispatchJobs(0);
    main.stopJobThreads();
    main.stopJobThreads(); // once only
    for (int i = 0; i < 50; ++i)
        main.addJob([](void* a) { ++*static_cast<std::atomic<int>*>(a); }, &ran);
    main.dispatchJobs(0);
    EXPECT_EQ(ran.load(), 100);
}

TEST(Jobs, WorkersAreNeverStartedWithoutJobs)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.dispatchJobs(0);
    EXPECT_FALSE(main.jobThreadsStarted());
    std::thread other([&] { EXPECT_EQ(main.currentJobThreadIndex(), -1); });
    other.join();
}

} // namespace
