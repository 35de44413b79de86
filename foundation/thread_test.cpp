/*
 * Checks the lifecycle of RkThread through two small subclasses. A thread is made suspended by
 * create, begins run on start, and is ended by stop, which waits for run to return when called
 * from outside. Each worker's destructor calls stop before its own members go away, so tearing a
 * worker down in any state is tested too. A thread that calls stop on itself must only raise the
 * request, and the test polls for Finished.
 */
#include "foundation/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/event.h"

namespace {

class tWorker : public RkThread {
public:
    // The derived destructor runs before the base one, so stopping here keeps run from touching
    // mEntered or the counters after they are destroyed.
    ~tWorker() override { stop(); }
    std::atomic<int> mRuns{0};
    std::atomic<int> mLoops{0};
    void* mSeenArgument = nullptr;
    // Set once run has begun, so a test can wait until the state is surely Running.
    platform::AutoResetEvent mEntered;

protected:
    void run(void* argument) override
    {
        ++mRuns;
        mSeenArgument = argument;
        mEntered.set();
        // Polls the stop request every millisecond; stop from outside depends on this loop ending.
        while (!isStopRequested()) {
            ++mLoops;
            platform::sleepMilliseconds(1);
        }
    }
};

TEST(RkThread, StartedThreadRunsUntilAskedToStop)
{
    int argument = 0;
    tWorker worker;
    ASSERT_TRUE(worker.create(4096, "worker", &argument));
    // A second create on the same object fails and keeps the first name.
    EXPECT_FALSE(worker.create(4096, "again"));
    EXPECT_STREQ(worker.name(), "worker");
    platform::sleepMilliseconds(10);
    EXPECT_EQ(worker.mRuns.load(), 0); // created suspended
    EXPECT_EQ(worker.state(), RkThread::Created);
    worker.start();
    worker.start(); // a second start changes nothing
    worker.mEntered.wait();
    EXPECT_EQ(worker.state(), RkThread::Running);
    worker.stop();
    EXPECT_EQ(worker.state(), RkThread::Finished);
    EXPECT_TRUE(worker.isStopRequested());
    // One run despite two starts shows the second start was ignored.
    EXPECT_EQ(worker.mRuns.load(), 1);
    EXPECT_EQ(worker.mSeenArgument, &argument);
    worker.stop(); // a second stop returns at once
}

TEST(RkThread, NeverStartedThreadEndsWithoutRunning)
{
    tWorker worker;
    ASSERT_TRUE(worker.create(4096, nullptr));
    // A null name falls back to the class name.
    EXPECT_STREQ(worker.name(), "RkThread");
    worker.stop();
    EXPECT_EQ(worker.state(), RkThread::Finished);
    EXPECT_EQ(worker.mRuns.load(), 0);
}

TEST(RkThread, DestroyingAnyStateIsSafe)
{
    { tWorker neverCreated; }
    { tWorker createdOnly; ASSERT_TRUE(createdOnly.create(0, "idle")); }
    {
        tWorker running;
        ASSERT_TRUE(running.create(0, "busy"));
        running.start();
        running.mEntered.wait();
    }
    tWorker stopped;
    // Stop before create leaves the state at Created rather than Finished.
    stopped.stop(); // nothing was created
    EXPECT_EQ(stopped.state(), RkThread::Created);
}

class tSelfStopper : public RkThread {
public:
    ~tSelfStopper() override { stop(); }
    std::atomic<bool> mReturned{false};

protected:
    void run(void*) override
    {
        stop(); // only asks: a thread cannot wait for itself
        mReturned = isStopRequested();
    }
};

TEST(RkThread, StopFromInsideRunOnlyAsks)
{
    tSelfStopper thread;
    ASSERT_TRUE(thread.create(0, "self"));
    thread.start();
    // Waits up to about two seconds for the thread to finish on its own.
    for (int i = 0; i < 2000 && thread.state() != RkThread::Finished; ++i)
        platform::sleepMilliseconds(1);
    EXPECT_EQ(thread.state(), RkThread::Finished);
    EXPECT_TRUE(thread.mReturned.load());
}

} // namespace
