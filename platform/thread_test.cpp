/*
 * Checks the suspended start of Thread, the destructor's cleanup, the kernel id and the refusal of
 * a second start. Also checks that AutoResetEvent releases one wait at a time and that the clock
 * counter only moves forward across sleeps.
 */
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(Thread, SuspendedStartRunsOnlyAfterResume)
{
    std::atomic<int> runs{0};
    platform::Thread thread;
    ASSERT_TRUE(thread.start("suspended", [&] { ++runs; }, true));
    // The 20 ms pause gives a thread that was never released time to run by mistake before the
    // count is checked.
    platform::sleepMilliseconds(20);
    EXPECT_EQ(runs.load(), 0);
    thread.resume();
    thread.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(thread.joinable());
}

TEST(Thread, NeverResumedThreadIsCleanedUpByDestructor)
{
    std::atomic<int> runs{0};
    {
        platform::Thread thread;
        ASSERT_TRUE(thread.start("idle", [&] { ++runs; }, true));
    }
    // The destructor resumes before it joins, so a body that was never resumed still runs exactly
    // once.
    EXPECT_EQ(runs.load(), 1);
}

TEST(Thread, ReportsItsKernelIdAndRefusesASecondStart)
{
    platform::AutoResetEvent started, finish;
    platform::Thread thread;
    ASSERT_TRUE(thread.start("worker", [&] { started.set(); finish.wait(); }));
    // Waiting for the body to signal guarantees the thread has already stored its id before id()
    // is read.
    started.wait();
    EXPECT_NE(thread.id(), 0u);
    EXPECT_NE(thread.id(), platform::currentThreadId());
    EXPECT_FALSE(thread.start("again", [] {}));
    EXPECT_TRUE(thread.setPriority(platform::ThreadPriority::Low));
    finish.set();
    thread.join();
}

TEST(AutoResetEvent, ReleasesOneWaitAndClearsItself)
{
    platform::AutoResetEvent event;
    EXPECT_FALSE(event.waitFor(1));
    event.set();
    event.set(); // setting twice still releases only one wait
    EXPECT_TRUE(event.waitFor(1));
    EXPECT_FALSE(event.waitFor(1));
    event.set();
    event.reset();
    EXPECT_FALSE(event.waitFor(1));
}

TEST(Clock, IsMonotonicAndSleepsAtLeastAsLongAsAsked)
{
    int64_t before = platform::counterNow();
    platform::sleepMilliseconds(5);
    int64_t after = platform::counterNow();
    // One millisecond is counterFrequency() / 1000 ticks, so a 5 ms sleep must span at least five
    // of them.
    EXPECT_GE(after - before, 5 * platform::counterFrequency() / 1000);
    platform::sleepUntilCounter(after + platform::counterFrequency() / 1000);
    EXPECT_GE(platform::counterNow(), after + platform::counterFrequency() / 1000);
}

} // namespace
