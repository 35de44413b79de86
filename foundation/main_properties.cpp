/*
 * Publishes sMain's settings to the property system in three pages: frame rate, time and system.
 * It also saves and loads the scene and the config as object-file text through one writer and one
 * reader. The scene and the config differ only in banner and mode. Errors from the object file go
 * to stderr, and each call reports success as a bool.
 */
#include <cstdio>
#include <string>

#include "foundation/main_system.h"
#include "foundation/object_file.h"
#include "foundation/property.h"
#include "foundation/stream.h"

void sMain::addProperties(RkPropertyList& list)
{
    list.addPageBegin("FrameRate");
    list.add("mFps", RK_PT_F32, &mFps, this);
    list.add("mActualFps", RK_PT_F32, &mActualFps, this, RK_PA_READONLY);
    list.add("mMaxFps", RK_PT_F32, &mMaxFps, this);
    // Accessor entries read and write through sMain's own methods rather than a field address, so
    // setJobThreadNum's clamping applies to edits from the tools too.
    list.addAccessor("mFrameWait", RK_PT_BOOL, 0, this, rkGetter<&sMain::frameWait>, rkSetter<&sMain::setFrameWait>);
    list.addPageEnd();

    list.addPageBegin("Time");
    list.add("mTimer", RK_PT_U64, &mTimer, this);
    list.add("mFrameTimer", RK_PT_U32, &mFrameTimer, this);
    list.add("mDeltaTime", RK_PT_F32, &mDeltaTime, this, RK_PA_READONLY);
    list.add("mDeltaTimeLimite", RK_PT_F32, &mDeltaTimeLimite, this);
    list.add("mDeltaTimeBorder", RK_PT_F32, &mDeltaTimeBorder, this);
    list.add("mDelayFrame", RK_PT_F32, &mDelayFrame, this);
    list.add("mGlobalSpeed", RK_PT_F32, &mGlobalSpeed, this);
    list.add("mPause", RK_PT_BOOL, &mPause, this);
    list.addEvent("ResetFrame", this, [](RkObject* o) { static_cast<sMain*>(o)->resetFrame(); });
    list.addEvent("ResetTimer", this, [](RkObject* o) { static_cast<sMain*>(o)->resetTimer(); });
    list.addPageEnd();

    list.addPageBegin("System");
    list.addAccessor("mJobThreadNum", RK_PT_U32, 0, this, rkGetter<&sMain::jobThreadNum>,
                     rkSetter<&sMain::setJobThreadNum>);
    list.add("mStaticJobScheduling", RK_PT_BOOL, &mStaticJobScheduling, this);
    // The list keeps the address of this pointer, so it is static to outlive the call; a plain
    // local would leave the entry pointing at a dead stack slot.
    static const char* const buildVersion = kBuildVersion;
    list.add("mBuildVersion", RK_PT_CSTRING, &buildVersion, this, RK_PA_READONLY);
    list.add("mCPUCaps", RK_PT_U32, &mCPUCaps, this, RK_PA_READONLY);
    list.add("mCPUCoreNum", RK_PT_U32, &mCPUCoreNum, this, RK_PA_READONLY);
    list.add("mCPULogicalProcessorNum", RK_PT_U32, &mCPULogicalProcessorNum, this, RK_PA_READONLY);
    list.addPageEnd();
}

namespace {

bool saveText(RkStream& out, const char* banner, sMain* main, RkObjectFileMode mode)
{
    std::string error;
    if (rkWriteObjectFile(out, banner, main, mode, &error))
        return true;
    std::fprintf(stderr, "%s could not be written: %s\n", banner, error.c_str());
    return false;
}

bool loadText(RkStream& in, sMain* main, RkObjectFileMode mode)
{
    // An unreadable stream fails quietly, without the error message the reader would print.
    if (!in.isReadable())
        return false;
    std::string error;
    if (rkReadObjectFile(in, main, mode, &error))
        return true;
    std::fprintf(stderr, "The scene text was not applied: %s\n", error.c_str());
    return false;
}

} // namespace

// Each file starts with its own banner string, and the paired load passes the matching mode.
bool sMain::saveScene(RkStream& out) { return saveText(out, "Loomwork Scene 1.0", this, RkObjectFileMode::Scene); }
bool sMain::loadScene(RkStream& in) { return loadText(in, this, RkObjectFileMode::Scene); }
bool sMain::saveConfig(RkStream& out) { return saveText(out, "Loomwork Config 1.0", this, RkObjectFileMode::Config); }
bool sMain::loadConfig(RkStream& in) { return loadText(in, this, RkObjectFileMode::Config); }
