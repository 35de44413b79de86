#pragma once
// The main system: frame timing in nominal frames, the job threads and the processor probe.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/frame_clock.h"
#include "foundation/system.h"

class RkStream;
#include "platform/event.h"
#include "platform/thread.h"

class sMain : public cSystem {
    RK_CLASS(sMain)
    RK_ALLOCATE_FROM(RkCategory::Default) // made before the category heaps exist

public:
    static constexpr u32 kMaxJobThreads = 8; // the main thread and seven workers
    // Jobs the list holds without growing; long producers dispatch whenever it is full, so that
    // nothing is allocated in a frame.
    static constexpr u32 kJobListCapacity = 8192;
    static constexpr const char* kBuildVersion = "Master Oct 10 2008 10:53:30";

    // Job entry points by dispatch mode: 0 f(arg), 1 f(arg, threadValue), 2 f(arg, param),
    // 3 f(arg, threadValue, param); modes 4 to 7 are the same with static scheduling.
    using Job0 = void (*)(void* arg);
    using Job1 = void (*)(void* arg, void* threadValue);
    using Job2 = void (*)(void* arg, intptr_t param);
    using Job3 = void (*)(void* arg, void* threadValue, intptr_t param);

    static sMain* sInstance;

    // `clock` null means the system clock.
    explicit sMain(RkFrameClock* clock = nullptr);
    ~sMain() override;

    virtual bool canQuit() { return true; }
    virtual void stopJobThreads();
    // The main object's published members as text ("Loomwork Scene 1.0" / "Loomwork Config 1.0").
    virtual bool saveScene(RkStream& out);
    virtual bool loadScene(RkStream& in);
    virtual bool saveConfig(RkStream& out);
    virtual bool loadConfig(RkStream& in);

    void addProperties(RkPropertyList& list) override;

    // Timing: called first in every frame.
    void frameStep();
    void resetFrame();
    void resetTimer();
    void setFrameWait(bool fixedRate);
    bool frameWait() const { return mFrameWait; }
    void skip() { mSkipCounter = 2; }
    // Units move in this frame: not paused, or a skipped frame is being run.
    bool unitsMove() const { return !mPause || mSkipCounter != 0; }

    // Jobs. The list grows as needed; jobs must not depend on each other within a dispatch.
    void addJob(Job0 f, void* arg);
    void addJob(Job1 f, void* arg);
    void addJob(Job2 f, void* arg, intptr_t param);
    void addJob(Job3 f, void* arg, intptr_t param);
    void dispatchJobs(int mode);
    size_t jobCount() const { return mJobs.size(); }
    // 0 on the main thread (or before the workers exist), 1 to 7 on a worker, -1 elsewhere.
    int currentJobThreadIndex() const;
    void setJobThreadValue(u32 index, void* value);
    // The clamping setter of mJobThreadNum: 0 becomes 1, at most 8 and the logical processors.
    void setJobThreadNum(u32 count);
    u32 jobThreadNum() const { return mJobThreadNum; }
    u32 activeJobThreads() const { return mActiveJobThreads; }
    bool jobThreadsStarted() const { return mJobThreadsStarted; }

    bool isExiting() const { return mExit; }
    // `status` becomes the program's exit status; a failure is never overwritten by a later
    // plain request.
    void requestExit(int status = 0)
    {
        mExit = true;
        if (mExitStatus == 0)
            mExitStatus = status;
    }
    int exitStatus() const { return mExitStatus; }
    const std::string& processorName() const { return mProcessorName; }

    // Published members.
    u64 mTimer = 0;
    u32 mFrameTimer = 0;
    f32 mFps = 60.0f;
    f32 mMaxFps = 120.0f;
    f32 mActualFps = 0.0f;
    bool mPause = false;
    f32 mDeltaTime = 1.0f;
    f32 mDeltaTimeBorder = 100.0f;
    f32 mDeltaTimeLimite = 16.0f;
    f32 mGlobalSpeed = 1.0f;
    f32 mDelayFrame = 0.0f;
    bool mStaticJobScheduling = false;
    u32 mJobThreadNum = 1;
    u32 mCPUCaps = 0;
    u32 mCPUCoreNum = 1;
    u32 mCPULogicalProcessorNum = 1;
    bool mHyperThreading = false;

    // Normalises a processor name: leading blanks dropped, runs of blanks made one.
    static std::string tidyProcessorName(const std::string& name);

protected:
    virtual void jobThreadMain(u32 index);

private:
    struct Job {
        void (*function)();
        void* arg;
        intptr_t param;
    };
    struct ThreadRecord {
        platform::Thread thread;
        platform::AutoResetEvent started;
        void* value = nullptr;
        u32 index = 0;
        bool enabled = true;
        std::atomic<bool> quit{false};
    };

    // The dispatch word: the dispatch's number, its kind, whether it still takes helpers, the
    // threads it runs on and how many workers are in it. Workers join a dynamic dispatch by
    // raising the count while it is open and leave by lowering it; the main thread closes it
    // once every job is handed out and waits only for the workers that joined, so a worker
    // that wakes late costs nothing. A static dispatch counts its workers in from the start:
    // each has its own share.
    static constexpr u64 kDispatchCount = 0xFFFF;
    static constexpr int kThreadsShift = 16;
    static constexpr u64 kDispatchClosed = u64(1) << 30;
    static constexpr u64 kDispatchStatic = u64(1) << 31;
    static constexpr int kNumberShift = 32;
    static constexpr size_t kJobsPerHeadsUp = 1024;

    void probeProcessor();
    void advanceFrameClock(s64 now);
    s64 readCounter();
    void measureRate(s64 now);
    void startJobThreads();
    // Runs jobs of the current dispatch on this thread until none are left to hand out.
    void runJobLoop(u32 threadIndex, u32 threadCount);
    void runJobs(u32 begin, u32 end, u32 step, u32 threadIndex);
    void queueJob(const Job& job);
    // Workers that sleep look at the dispatch word again (and spin a while before sleeping).
    void wakeWorkers();
    // Worker side: waits until the wake count differs from `seen` (or the worker is asked to
    // quit) and returns it.
    u32 awaitDispatch(u32 seen, const ThreadRecord& record);
    void leaveDispatch();
    // Main side: until every worker in the dispatch has left.
    void awaitWorkersLeft();

    RkSystemPointer<sMain> mGlobal{this};
    RkFrameClock& mClock;
    s64 mTimerBase = 0;
    bool mExit = false;
    int mExitStatus = 0;
    bool mFrameWait = false;
    s64 mFrameClock = 0;
    s64 mFrameTarget = 0;
    s64 mLastCounter = 0;
    s32 mSkipCounter = 0;
    s64 mFrequency = 1;
    f32 mFrequencyReciprocal = 1.0f;

    // Rate measurement.
    s64 mRatePrevious = 0;
    s64 mRateAccumulated = 0;
    u32 mRateFrames = 0;

    u32 mMainThreadId;
    std::vector<Job> mJobs;
    int mJobMode = 0;
    u32 mDispatchNumber = 0;
    u32 mActiveJobThreads = 1;
    // Each on its own cache line: they are written by every thread of a dispatch.
    alignas(64) std::atomic<u32> mNextJob{0};
    alignas(64) std::atomic<u64> mDispatch{0};
    alignas(64) std::atomic<u32> mWake{0}; // raised for every dispatch and heads-up; workers sleep on it
    bool mJobThreadsStarted = false;
    bool mJobThreadsStopped = false;
    std::unique_ptr<ThreadRecord[]> mThreads;
    std::string mProcessorName;
};
