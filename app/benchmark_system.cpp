/*
 * Drives benchmark runs as a per-frame state machine: move dispatches on mBenchmarkState, and each
 * step either waits, moves to the next state, or hands over to giveUpRun, loseScene or finishRun,
 * all of which end in continueAfterRun. A run goes START, LOADING, WARM_UP, MEASURING, FINISHED;
 * the area system supplies the jump and the area stack that readiness and scene loss are read
 * from. sMain's pause, frame wait and rate cap are saved when the area is ready and put back by
 * restoreMain. Between runs, STATE_HARNESS lets an attached harness steer through its command
 * loop; results, failures and measurement bounds are reported to it.
 */
#include "app/benchmark_system.h"

#include <cstdio>
#include <cstring>

#include "app/harness_settings.h"
#include "app/program_version.h"
#include "foundation/main_system.h"
#include "foundation/property.h"
#include "foundation/settings_catalogue.h"
#include "platform/signals.h"
#include "render/render_system.h"
#include "scene/area_system.h"

RK_REGISTER_CLASS(sBenchmark, cSystem)
RK_REGISTER_CLASS(sBenchmark::BenchmarkInfo, RkObject)

void sBenchmark::BenchmarkInfo::addProperties(RkPropertyList& list)
{
    list.add("mName", RK_PT_CSTRING, &mName, this, RK_PA_READONLY);
    list.add("mMeasureFrame", RK_PT_U32, &mMeasureFrame, this);
    list.add("mAvgFPS", RK_PT_F32, &mAvgFPS, this);
    list.add("mPrevAvgFPS", RK_PT_F32, &mPrevAvgFPS, this);
}

sBenchmark::sBenchmark()
{
    // Starting in STATE_HARNESS makes the first move enter the command loop, so the harness
    // decides what runs.
    if (sHarnessText && mHarness.attach(sHarnessText)) {
        mSASHEnable = true;
        mBenchmarkState = STATE_HARNESS;
    }
}

sBenchmark::~sBenchmark() { mHarness.release(); }

s32 sBenchmark::addBenchmark(const char* name, RkClassInfo* areaClass, u32 measureFrame)
{
    if (mBenchmarkNum >= kMaxBenchmarks || !areaClass)
        return -1;
    // A null name takes the area tree's name when it is non-empty, otherwise the class name; the
    // pointer is stored as given, not copied.
    if (!name) {
        const cAreaTree::AreaInfo* node = nullptr;
        if (sArea* areas = sArea::sInstance; areas && areaClass->isKindOf(&cArea::sClassInfo))
            node = areas->tree().find(areaClass);
        name = node && node->mName && *node->mName ? node->mName : areaClass->name();
    }
    BenchmarkInfo& entry = mBenchmarks[mBenchmarkNum];
    entry.mpAreaClass = areaClass;
    entry.mName = name;
    entry.mMeasureFrame = measureFrame;
    return s32(mBenchmarkNum++);
}

void sBenchmark::select(s32 index)
{
    // select(-1) sets mBenchmarkAll and starts at index 0; select(3) runs only entry 3.
    mBenchmarkState = STATE_START;
    mBenchmarkAll = index < 0;
    mBenchmarkIndex = index < 0 ? 0 : u32(index);
}

const sBenchmark::BenchmarkInfo* sBenchmark::runningBenchmark() const
{
    // STATE_HARNESS and STATE_IDLE lie below STATE_START, so no entry counts as running there.
    if (mBenchmarkState < STATE_START || mBenchmarkIndex >= mBenchmarkNum)
        return nullptr;
    return &mBenchmarks[mBenchmarkIndex];
}

bool sBenchmark::startBenchmark(BenchmarkInfo& entry)
{
    sArea* areas = sArea::sInstance;
    if (!areas || !entry.mpAreaClass || entry.mpAreaClass->isAbstract() ||
        !entry.mpAreaClass->isKindOf(&cArea::sClassInfo))
        return false;
    areas->requestJump(entry.mpAreaClass);
    return true;
}

bool sBenchmark::benchmarkReady(const BenchmarkInfo& entry)
{
    sArea* areas = sArea::sInstance;
    // While a jump is pending the stack still shows the old areas, so readiness waits for it; then
    // any area on the stack of the entry's class, or derived from it, that has run its init
    // counts.
    if (!areas || !entry.mpAreaClass || areas->pendingJump())
        return false;
    for (u32 i = 0; i < areas->mAreaPt; ++i) {
        const cArea* area = areas->mpArea[i];
        if (area && area->isKindOf(entry.mpAreaClass) && area->mInit)
            return true;
    }
    return false;
}

const char* sBenchmark::sceneLost(const BenchmarkInfo& entry) const
{
    const sArea* areas = sArea::sInstance;
    const cArea* found = nullptr;
    // Stops at the first matching area that has run its init; when there is none the area has
    // left.
    for (u32 i = 0; areas && entry.mpAreaClass && i < areas->mAreaPt && !found; ++i) {
        const cArea* area = areas->mpArea[i];
        if (area && area->isKindOf(entry.mpAreaClass) && area->mInit)
            found = area;
    }
    if (!found)
        return "The benchmark's area was left";
    if (found->sceneEnded())
        return "The benchmark's scene ended";
    return nullptr;
}

void sBenchmark::move()
{
    // The published state and index may have been set from outside (a start-up scene).
    if (mBenchmarkState > STATE_START && mBenchmarkState <= STATE_FINISHED && mBenchmarkIndex >= mBenchmarkNum) {
        giveUpRun("There is no benchmark to run.");
        return;
    }
    switch (mBenchmarkState) {
    case STATE_HARNESS: runCommandLoop(); break;
    case STATE_START: startRun(); break;
    case STATE_LOADING: waitForArea(); break;
    case STATE_WARM_UP: warmUp(); break;
    case STATE_MEASURING: measureFrame(); break;
    case STATE_FINISHED: finishRun(); break;
    default: break;
    }
}

void sBenchmark::runCommandLoop()
{
    // Commands are taken one after another within one frame until a run, a detach or the end;
    // settings and list commands loop to the next command.
    for (u32 given = 0;; ++given) {
        // The loop holds the frame, so a signal would otherwise never be seen.
        if (platform::terminationRequested()) {
            abandonHarness("The program was asked to end while the harness was deciding.");
            return;
        }
        if (given >= kMaxCommandsPerFrame) {
            char why[160];
            std::snprintf(why, sizeof why,
                          "The harness plug-in gave %u commands without running a benchmark, detaching or ending; "
                          "it is taken for stuck.",
                          kMaxCommandsPerFrame);
            abandonHarness(why);
            return;
        }
        const char* argument = nullptr;
        // Without an attached plug-in the loop behaves as if told to quit, ending the program with
        // the harness's exit status.
        const s32 command = mHarness.attached() ? mHarness.nextCommand(&argument) : s32(QT_HARNESS_QUIT);
        switch (command) {
        case QT_HARNESS_QUIT: {
            // Also without a plug-in: nobody could ever give the loop another command.
            const s32 status = mHarness.exitStatus();
            mHarness.release();
            mBenchmarkState = STATE_IDLE;
            if (sMain* main = sMain::sInstance)
                main->requestExit(status);
            return;
        }
        case QT_HARNESS_DETACH:
            // Dropping mSASHEnable makes later runs end in STATE_IDLE instead of returning to the
            // harness.
            mSASHEnable = false;
            mBenchmarkState = STATE_IDLE;
            return;
        case QT_HARNESS_DESCRIBE_SETTINGS:
            if (const RkSettingsCatalogue* catalogue = RkSettingsCatalogue::installed())
                harnessDescribeSettings(*catalogue, mHarness);
            break;
        case QT_HARNESS_REPORT_SETTINGS:
            if (const RkSettingsCatalogue* catalogue = RkSettingsCatalogue::installed())
                harnessReportSettings(*catalogue, mHarness);
            break;
        case QT_HARNESS_APPLY_SETTINGS:
            if (const RkSettingsCatalogue* catalogue = RkSettingsCatalogue::installed())
                harnessApplySettings(*catalogue, mHarness);
            break;
        case QT_HARNESS_LIST_BENCHMARKS:
            for (u32 i = 0; i < mBenchmarkNum; ++i)
                mHarness.reportBenchmark(mBenchmarks[i].mName);
            break;
        case QT_HARNESS_RUN: {
            // A run without a name is logged and the loop asks for the next command.
            if (!argument) {
                std::fprintf(stderr, "ERROR: %s\n", "Plugin asked for a run without a benchmark name.");
                break;
            }
            s32 found = -1;
            for (u32 i = 0; i < mBenchmarkNum && found < 0; ++i)
                if (!std::strcmp(mBenchmarks[i].mName, argument))
                    found = s32(i);
            // The state becomes STATE_START, so the run begins on the next move.
            select(found);
            return;
        }
        default: break; // unknown codes: ask again
        }
    }
}

void sBenchmark::abandonHarness(const char* why)
{
    std::fprintf(stderr, "ERROR: %s\n", why);
    mHarness.release();
    mSASHEnable = false;
    mBenchmarkState = STATE_IDLE;
    if (sMain* main = sMain::sInstance)
        main->requestExit(1);
}

void sBenchmark::startRun()
{
    if (mBenchmarkIndex >= mBenchmarkNum) {
        giveUpRun("There is no benchmark to run.");
        return;
    }
    BenchmarkInfo& entry = mBenchmarks[mBenchmarkIndex];
    if (!startBenchmark(entry)) {
        giveUpRun("The benchmark's class is not an area.");
        return;
    }
    mBenchmarkState = STATE_LOADING;
    mFrameTime = 0.0f;
    mRealFrameTime = 0.0f;
    mMaxFrameTime = entry.mMeasureFrame;
    mFrameCount = 0;
    // Keeps the last result so a lost scene can put it back.
    entry.mPrevAvgFPS = entry.mAvgFPS;
    // mTimer, read here in milliseconds against mReadyTimeout, starts the ready timeout.
    mLoadingSince = sMain::sInstance ? sMain::sInstance->mTimer : 0;
}

void sBenchmark::waitForArea()
{
    sMain* main = sMain::sInstance;
    if (!benchmarkReady(mBenchmarks[mBenchmarkIndex])) {
        const u64 now = main ? main->mTimer : 0;
        // If the timer went backwards the wait restarts from now instead of underflowing the
        // unsigned difference.
        if (now < mLoadingSince) // the timer was reset
            mLoadingSince = now;
        // With the default 120000 the message reads "120 s"; unready areas are dropped before
        // giving up so they do not stay on the stack.
        if (now - mLoadingSince > mReadyTimeout) {
            char why[128];
            std::snprintf(why, sizeof why, "The benchmark's scene was not ready within %u s.", mReadyTimeout / 1000);
            if (sArea* areas = sArea::sInstance)
                areas->dropUnreadyAreas();
            giveUpRun(why);
        }
        return;
    }
    mFrameCount = 0;
    if (main) {
        // Frame wait and rate are saved only now, after the area is ready, and every later way out
        // goes through restoreMain.
        mSavedFrameWait = main->frameWait();
        mSavedMaxFps = main->mMaxFps;
        main->setFrameWait(false);
        main->mMaxFps = kMaxRunFps;
    }
    mBenchmarkState = STATE_WARM_UP;
}

void sBenchmark::warmUp()
{
    sMain* main = sMain::sInstance;
    if (const char* why = sceneLost(mBenchmarks[mBenchmarkIndex])) {
        loseScene(why);
        return;
    }
    if (main) {
        main->mPause = true;
        main->mMaxFps = kMaxRunFps; // an area may have set its own pace since
    }
    // The count reaches 21 before the check passes, so the scene stays paused for 21 frames, then
    // unpauses and measuring begins on the next move.
    if (++mFrameCount <= kWarmUpFrames)
        return;
    mFrameCount = 0;
    if (main)
        main->mPause = false;
    mHarness.measurementBegan(1);
    mBenchmarkState = STATE_MEASURING;
}

void sBenchmark::measureFrame()
{
    sMain* main = sMain::sInstance;
    BenchmarkInfo& entry = mBenchmarks[mBenchmarkIndex];
    // Checked before the frame counts: the frame just drawn may already show another scene.
    if (const char* why = sceneLost(entry)) {
        loseScene(why);
        return;
    }
    // The harness receives the time summed before this frame is added.
    mHarness.frame(f64(mFrameTime));
    ++mFrameCount;
    if (main) {
        main->mMaxFps = kMaxRunFps; // a scene that sets its own pace must not cap the run
        mFrameTime += main->mDeltaTime;
        // The rate is the machine's: the global speed stretches scene time, not the frames.
        mRealFrameTime += main->mGlobalSpeed > 0.0f ? main->mDeltaTime / main->mGlobalSpeed : main->mDeltaTime;
        // Milliseconds per frame are (1000 / mFps) × mRealFrameTime / mFrameCount. At mFps 60, 120
        // frames with delta 1.0 give 16.7 ms, so 60 fps; with delta 2.0 each, 33.3 ms, so 30 fps.
        if (mRealFrameTime > 0.0f)
            entry.mAvgFPS = 1000.0f / ((1000.0f / main->mFps) * mRealFrameTime / f32(mFrameCount));
    }
    // mMaxFrameTime is in nominal frames; at delta 1.0 a length of 600 measures 600 frames.
    if (mFrameTime >= f32(mMaxFrameTime))
        mBenchmarkState = STATE_FINISHED;
}

void sBenchmark::finishRun()
{
    const BenchmarkInfo& entry = mBenchmarks[mBenchmarkIndex];
    // Run facts, then AvgFPS, then the end of measurement go to the harness in this order, before
    // the main system is restored.
    reportRunFacts();
    const f64 average = entry.mAvgFPS;
    mHarness.reportResult("AvgFPS", QT_HARNESS_TYPE_REAL, &average);
    mHarness.measurementEnded();
    restoreMain();
    continueAfterRun();
}

void sBenchmark::restoreMain()
{
    if (sMain* main = sMain::sInstance) {
        main->mPause = false;
        main->setFrameWait(mSavedFrameWait); // also starts the next frame afresh (delta 1.0)
        main->mMaxFps = mSavedMaxFps;
    }
}

void sBenchmark::loseScene(const char* why)
{
    BenchmarkInfo& entry = mBenchmarks[mBenchmarkIndex];
    char text[192];
    // The frame tally is given only when measuring had begun; the warm-up has none to report.
    if (mBenchmarkState == STATE_MEASURING)
        std::snprintf(text, sizeof text, "%s after %.0f of %u frames; the run has no result.", why, f64(mFrameTime),
                      mMaxFrameTime);
    else
        std::snprintf(text, sizeof text, "%s before the measuring began; the run has no result.", why);
    entry.mAvgFPS = entry.mPrevAvgFPS; // frames of a lost scene are no result
    reportRunFacts();
    // measurementBegan is only called on entering measuring, so only then is there a measurement
    // to end.
    if (mBenchmarkState == STATE_MEASURING)
        mHarness.measurementEnded();
    restoreMain();
    giveUpRun(text);
}

void sBenchmark::giveUpRun(const char* why)
{
    std::fprintf(stderr, "sBenchmark: %s\n", why);
    // Every failure reaches the harness as a "Failed" result carrying the reason, then the
    // remaining runs go on.
    mHarness.reportResult("Failed", QT_HARNESS_TYPE_ENUM, why);
    continueAfterRun();
}

void sBenchmark::continueAfterRun()
{
    // With "All" the next entry starts on the next move; after the last, control returns to the
    // harness if one is attached, otherwise to idle.
    if (mBenchmarkAll && mBenchmarkIndex + 1 < mBenchmarkNum) {
        ++mBenchmarkIndex;
        mBenchmarkState = STATE_START;
        return;
    }
    mBenchmarkState = mSASHEnable ? STATE_HARNESS : STATE_IDLE;
}

void sBenchmark::reportRunFacts()
{
    // Null texts are sent as empty strings; a missing renderer reports empty adapter texts and a
    // size of 0 by 0.
    auto text = [this](const char* name, const char* value) {
        mHarness.reportResult(name, QT_HARNESS_TYPE_ENUM, value ? value : "");
    };
    auto integer = [this](const char* name, s32 value) { mHarness.reportResult(name, QT_HARNESS_TYPE_INTEGER, &value); };
    text("ProgramVersion", kProgramVersion);
    text("Processor", sMain::sInstance ? sMain::sInstance->processorName().c_str() : "");
    const sRender* render = sRender::sInstance;
    const RdAdapterIdentifier* adapter = render ? render->adapterIdentifier() : nullptr;
    text("GLRenderer", adapter ? adapter->description : "");
    text("GLVersion", adapter ? adapter->driver : "");
    text("GLVendor", adapter ? adapter->vendor : "");
    integer("RenderWidth", render ? s32(render->renderWidth()) : 0);
    integer("RenderHeight", render ? s32(render->renderHeight()) : 0);
    integer("FrameCount", s32(mFrameCount));
    const f64 frameTime = mFrameTime;
    mHarness.reportResult("FrameTime", QT_HARNESS_TYPE_REAL, &frameTime);
}

void sBenchmark::addMenuProperties(RkPropertyList& list)
{
    // With no benchmark registered the menu gets no "Benchmark" page at all.
    if (mBenchmarkNum == 0)
        return;
    list.addPageBegin("Benchmark");
    // "All" selects -1; each following action passes its own index to select.
    list.addEvent("All", this, [](RkObject* o) { static_cast<sBenchmark*>(o)->select(-1); });
    list.addGroup("");
    list.addGroupEnd();
    for (u32 i = 0; i < mBenchmarkNum; ++i)
        list.addEvent32(mBenchmarks[i].mName, this, [](RkObject* o, u32 index) { static_cast<sBenchmark*>(o)->select(s32(index)); },
                        i);
    list.addPageEnd();
}

void sBenchmark::addProperties(RkPropertyList& list)
{
    cSystem::addProperties(list);
    list.addPageBegin("Benchmark Mode");
    list.add("mBenchmarkNum", RK_PT_U32, &mBenchmarkNum, this, RK_PA_READONLY);
    list.add("mBenchmarkIndex", RK_PT_U32, &mBenchmarkIndex, this);
    list.add("mBenchmarkAll", RK_PT_BOOL, &mBenchmarkAll, this);
    list.add("mSASHEnable", RK_PT_BOOL, &mSASHEnable, this);
    list.addPageEnd();
    list.addPageBegin("Benchmark Status");
    list.add("mBenchmarkState", RK_PT_U32, &mBenchmarkState, this);
    list.add("mFrameTime", RK_PT_F32, &mFrameTime, this);
    list.add("mMaxFrameTime", RK_PT_U32, &mMaxFrameTime, this);
    list.add("mFrameCount", RK_PT_U32, &mFrameCount, this);
    list.add("mReadyTimeout", RK_PT_U32, &mReadyTimeout, this);
    list.addPageEnd();
    list.addPageBegin("Benchmark Info");
    // The array is read through the getter by index, and its length follows mBenchmarkNum, so only
    // registered entries appear.
    list.addObjectArray(
        "BenchmarkInfo", RK_PA_NOSAVE, this,
        [](RkObject* o, u32 i, void* out) {
            *static_cast<RkObject**>(out) = &static_cast<sBenchmark*>(o)->mBenchmarks[i];
        },
        [](RkObject* o) { return static_cast<sBenchmark*>(o)->mBenchmarkNum; }, [](RkObject*, u32) {});
    list.addPageEnd();
}
