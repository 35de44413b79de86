/*
 * Sets up the main system: it sorts the class tree, probes the processor into the capability bits
 * and counts, and requires SSE2 on x86. It then derives the clock's frequency and its reciprocal,
 * reserves the job list and numbers the job thread records. Finally it picks and registers the job
 * thread count and resets the timer.
 */
#include "foundation/main_system.h"

#include <algorithm>

#include "foundation/settings_catalogue.h"
#include "foundation/fatal.h"
#include "foundation/property.h"
#include "platform/processor.h"

RK_REGISTER_CLASS(sMain, cSystem)

sMain* sMain::sInstance = nullptr;

sMain::sMain(RkFrameClock* clock)
    : mClock(clock ? *clock : rkSystemFrameClock()), mMainThreadId(platform::currentThreadId())
{
    RkClassInfo::sortClassTree(RkClassInfo::root());
    probeProcessor();
#if defined(__x86_64__) || defined(__i386__)
    // Bit 0x08 is the SSE2 flag set by probeProcessor.
    if (!(mCPUCaps & 0x08))
        rkFatal("ERR02 : Could not use SSE2 instructions.");
#endif
    // A clock reporting zero frequency is treated as 1, so the reciprocal stays finite.
    mFrequency = mClock.frequency() > 0 ? mClock.frequency() : 1;
    mFrequencyReciprocal = 1.0f / f32(mFrequency);
    mJobs.reserve(kJobListCapacity);
    mThreads = std::make_unique<ThreadRecord[]>(kMaxJobThreads);
    for (u32 i = 0; i < kMaxJobThreads; ++i)
        mThreads[i].index = i;
    // This must follow probeProcessor, since setJobThreadNum clamps against the logical processor
    // count it fills in.
    setJobThreadNum(mCPULogicalProcessorNum);
    if (RkSettingsItem* item = RkSettingsCatalogue::registerItem(RkSettingsItem::accessor("JobThread", RK_PT_U32, this,
                                                                   rkGetter<&sMain::jobThreadNum>,
                                                                   rkSetter<&sMain::setJobThreadNum>),
                                              RkSettingsItem::KIND_INTEGER, RkSettingsItem::GROUP_CPU))
        item->setRange(1, s32(std::min(kMaxJobThreads, mCPULogicalProcessorNum)));
    resetTimer();
    mRatePrevious = mTimerBase;
}

sMain::~sMain() { stopJobThreads(); }

// Drops leading blanks and turns each run of spaces and tabs into one space, then cuts the result
// to 255 characters: "  Core\t\t 9 " becomes "Core 9 ".
std::string sMain::tidyProcessorName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        bool blank = c == ' ' || c == '\t';
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out.push_back(blank ? ' ' : c);
    }
    if (out.size() > 255)
        out.resize(255);
    return out;
}

void sMain::probeProcessor()
{
    platform::ProcessorInfo info = platform::queryProcessor();
    mProcessorName = tidyProcessorName(info.brand);
    mCPULogicalProcessorNum = info.logicalProcessors > 0 ? info.logicalProcessors : 1;
    mCPUCaps = (info.mmx ? 0x01 : 0) | (info.mmxExt ? 0x02 : 0) | (info.sse ? 0x04 : 0) | (info.sse2 ? 0x08 : 0) |
               (info.sse3 ? 0x10 : 0) | (info.now3d ? 0x20 : 0) | (info.now3dExt ? 0x40 : 0);
    mCPUCoreNum = info.physicalCores > 0 ? info.physicalCores : 1;
    mHyperThreading = info.hyperThreading;
}

void sMain::setJobThreadNum(u32 count)
{
    // Zero becomes one thread, then the count is capped by kMaxJobThreads and by the logical
    // processors.
    if (count == 0)
        count = 1;
    if (count > kMaxJobThreads)
        count = kMaxJobThreads;
    if (count > mCPULogicalProcessorNum)
        count = mCPULogicalProcessorNum;
    mJobThreadNum = count;
}
