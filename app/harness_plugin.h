#pragma once
// The harness plug-in as the program sees it: the library named on the command line, the
// handshake with its entry and the table of functions the program calls. Every call goes
// through a guard: nothing happens unless the plug-in is attached, and a null function is
// skipped. Failures are written to standard error as "ERROR: <message>" and never stop the
// program.
#include <string>

#include "foundation/types.h"
#include "harness/quivertide_harness.h"
#include "platform/dynamic_library.h"

class HarnessPlugin {
public:
    static constexpr const char* kCalledTwice = "sashInit() called more than once.";
    static constexpr const char* kCannotLoad = "Couldn't load the plugin.";
    static constexpr const char* kNoEntry = "Plugin does not have the correct entry point.";
    static constexpr const char* kVersionMismatch = "Plugin version mismatch.";
    static constexpr const char* kMisconfigured = "Plugin is misconfigured.";

    HarnessPlugin() = default;
    ~HarnessPlugin() { release(); }
    HarnessPlugin(const HarnessPlugin&) = delete;
    HarnessPlugin& operator=(const HarnessPlugin&) = delete;

    // Attaches the plug-in the initialisation text names: "<library>[;<configuration>]". A
    // library path that does not start with "/" is taken against the current folder. False
    // (said on standard error, everything released) when it cannot be attached.
    bool attach(const char* text);
    // The plug-in's verdict on its session (its optional exit-status export), 0 without one.
    s32 exitStatus();
    // Unloads the library and forgets the table.
    void release();
    bool attached() const { return mAttached; }
    // The last failure's message, or empty.
    const std::string& lastError() const { return mLastError; }
    const std::string& libraryPath() const { return mPath; }
    const std::string& configuration() const { return mConfiguration; }

    // The table's functions. nextCommand returns QT_HARNESS_QUIT when the plug-in is not
    // attached; `argument` receives null unless the plug-in gives one.
    s32 nextCommand(const char** argument);
    const QtHarnessSetting* nextSetting();
    void describeSetting(const QtHarnessDescription& description);
    void reportSetting(const char* key, s32 type, const void* value);
    void reportBenchmark(const char* name);
    void reportResult(const char* name, s32 type, const void* value);
    void measurementBegan(s32 value);
    void frame(f64 nominalTime);
    void measurementEnded();

private:
    bool fail(const char* message);

    bool mAttached = false;
    std::string mPath;
    std::string mConfiguration;
    std::string mLastError;
    platform::DynamicLibrary mLibrary;
    QtHarnessEntry mEntry = nullptr;
    QtHarnessExitStatus mExitStatus = nullptr; // optional
    QtHarnessTable mTable = {};
};
