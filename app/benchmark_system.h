#pragma once
// Benchmark runs: a benchmark is an area plus a measuring length. A run jumps to the area, waits
// until it is ready, freezes the scene for a warm-up, then sums the main system's frame times
// until the length is reached and publishes the average frame rate "AvgFPS". Runs start from
// the tool menu "Benchmark", or from a harness plug-in attached with "-sash" (app/harness_plugin.h),
// which then steers the program through its commands whenever no run is going on.
#include "app/harness_plugin.h"
#include "foundation/system.h"

class sBenchmark : public cSystem {
    QT_SYSTEM_BODY(sBenchmark)

public:
    // One registered benchmark (registered as "sBenchmark::BenchmarkInfo").
    class BenchmarkInfo : public RkObject {
        RK_CLASS(BenchmarkInfo)

    public:
        void addProperties(RkPropertyList& list) override;

        RkClassInfo* mpAreaClass = nullptr;
        const char* mName = "";
        u32 mMeasureFrame = 0;  // nominal frames of sMain::mFps
        f32 mAvgFPS = 0.0f;     // the last run's result
        f32 mPrevAvgFPS = 0.0f; // the run's before
    };

    enum State : u32 {
        STATE_HARNESS = 0,   // waiting for the harness's next command
        STATE_IDLE = 1,
        STATE_START = 2,
        STATE_LOADING = 3,
        STATE_WARM_UP = 4,
        STATE_MEASURING = 5,
        STATE_FINISHED = 6,
    };
    static constexpr u32 kMaxBenchmarks = 256;
    static constexpr u32 kWarmUpFrames = 20; // the scene stands still for one frame more than this
    static constexpr f32 kMaxRunFps = 10000.0f;
    // Commands the harness may give within one frame without leaving the loop (a run, a detach
    // or the end); a plug-in that goes on past this is taken for stuck and the program ends.
    static constexpr u32 kMaxCommandsPerFrame = 1024;

    // The initialisation text of "-sash" (null: the switch was not given). Read when the
    // system is made; the text must outlive it.
    static void setHarnessText(const char* text) { sHarnessText = text; }

    sBenchmark();
    ~sBenchmark() override;

    // A name of null takes the area's name in the area tree (the class name for any other
    // class). The index, or -1 when the table is full or there is no class.
    s32 addBenchmark(const char* name, RkClassInfo* areaClass, u32 measureFrame);
    // One step of the run's state machine.
    void move() override;
    // A page "Benchmark": "All", then one action per benchmark.
    void addMenuProperties(RkPropertyList& list) override;
    void addProperties(RkPropertyList& list) override;
    // Asks the area system for a jump to the entry's area; false when its class is no area.
    virtual bool startBenchmark(BenchmarkInfo& entry);
    // Whether the entry's area is on the area stack and has run its init, with no jump pending.
    virtual bool benchmarkReady(const BenchmarkInfo& entry);
    // Why the run's scene is no longer the one measured (its area has left the stack, or its
    // scene has ended), or null while it is.
    const char* sceneLost(const BenchmarkInfo& entry) const;
    // Runs the benchmark at `index` next; a negative index runs every one from the first.
    void select(s32 index);

    u32 benchmarkCount() const { return mBenchmarkNum; }
    const BenchmarkInfo& benchmark(u32 index) const { return mBenchmarks[index]; }
    // The entry being run (from its start to its end), or null.
    const BenchmarkInfo* runningBenchmark() const;
    HarnessPlugin& harness() { return mHarness; }

    // Published members.
    BenchmarkInfo mBenchmarks[kMaxBenchmarks];
    u32 mBenchmarkNum = 0;
    u32 mBenchmarkIndex = 0;
    bool mBenchmarkAll = false;
    bool mSASHEnable = false;
    u32 mBenchmarkState = STATE_IDLE;
    f32 mFrameTime = 0.0f;   // summed sMain::mDeltaTime of the measured frames
    u32 mMaxFrameTime = 0;   // the running benchmark's measuring length
    u32 mFrameCount = 0;     // frames counted in the current state
    // How long an area may take to become ready before the run is given up, in milliseconds.
    u32 mReadyTimeout = 120000;

private:
    static inline const char* sHarnessText = nullptr;

    void runCommandLoop();
    void startRun();
    void waitForArea();
    void warmUp();
    void measureFrame();
    void finishRun();
    // The run could not be made: the harness hears why, and the runs go on.
    void giveUpRun(const char* why);
    // The scene of a run in warm-up or measuring has gone: the run fails with the frames it got.
    void loseScene(const char* why);
    // Gives the main system back its own pause, frame mode and rate after a run's warm-up began.
    void restoreMain();
    // The harness can no longer steer the program: says why and ends it with a failure status.
    void abandonHarness(const char* why);
    // After a run: the next of "All", the harness, or idle.
    void continueAfterRun();
    void reportRunFacts();

    HarnessPlugin mHarness;
    bool mSavedFrameWait = false;
    f32 mSavedMaxFps = 0.0f;
    f32 mRealFrameTime = 0.0f; // mFrameTime without the global speed
    u64 mLoadingSince = 0; // sMain::mTimer when the area was asked for
};
