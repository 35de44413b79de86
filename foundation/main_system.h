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
    void requestExit() { mExit = true; }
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
        platform::AutoResetEvent start;
        platform::AutoResetEvent done;
        void* value = nullptr;
        u32 index = 0;
        bool enabled = true;
        std::atomic<bool> quit{false};
    };

    void probeProcessor();
    void advanceFrameClock(s64 now);
    s64 readCounter();
    void measureRate(s64 now);
    void startJobThreads();
    void runJobLoop(u32 threadIndex, u32 threadCount);
    void runJob(const Job& job, u32 threadIndex);

    RkSystemPointer<sMain> mGlobal{this};
    RkFrameClock& mClock;
    s64 mTimerBase = 0;
    bool mExit = false;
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
    std::atomic<u32> mNextJob{0};
    int mJobMode = 0;
    u32 mActiveJobThreads = 1;
    bool mJobThreadsStarted = false;
    bool mJobThreadsStopped = false;
    std::unique_ptr<ThreadRecord[]> mThreads;
    std::string mProcessorName;
};
