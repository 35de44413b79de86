// The entry of our harness plug-in, libquivertide-harness.so: one session per load, reached
// through the table the program calls.
#include <chrono>
#include <cstdio>
#include <memory>

#include "harness/plugin_session.h"
#include "harness/quivertide_harness.h"

namespace {

// The one session behind every table function; it stays null until sashPluginInit accepts the
// versions, so each function below checks it first.
std::unique_ptr<harness::PluginSession> gSession;

double monotonicMs()
{
    // steady_clock does not jump when the wall clock is changed, so frame times stay monotonic;
    // its epoch is arbitrary, so only differences between readings mean anything.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long long calendarSeconds()
{
    // Wall-clock seconds since the system clock's epoch, used only for run dates and file names.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Without a session the program is told to quit at once.
int32_t nextCommand(const char** argument) { return gSession ? gSession->nextCommand(argument) : QT_HARNESS_QUIT; }
const QtHarnessSetting* nextSetting() { return gSession ? gSession->nextSetting() : nullptr; }
void describeSetting(const QtHarnessDescription* d)
{
    if (gSession)
        gSession->describeSetting(d);
}
void reportSetting(const char* key, int32_t type, const void* value)
{
    if (gSession)
        gSession->reportSetting(key, type, value);
}
void reportBenchmark(const char* name)
{
    if (gSession)
        gSession->reportBenchmark(name);
}
void reportResult(const char* name, int32_t type, const void* value)
{
    if (gSession)
        gSession->reportResult(name, type, value);
}
void measurementBegan(int32_t value)
{
    if (gSession)
        gSession->measurementBegan(value);
}
void frame(double nominalTime)
{
    if (gSession)
        gSession->frame(nominalTime);
}
void measurementEnded()
{
    if (gSession)
        gSession->measurementEnded();
}

// The first field carries the table's own size; the functions follow the member order of
// QtHarnessTable, and the last slot is left null.
QtHarnessTable gTable = {sizeof(QtHarnessTable), nextCommand,  nextSetting, describeSetting, reportSetting,
                         reportBenchmark,         reportResult, measurementBegan, frame,    measurementEnded,
                         nullptr};

} // namespace

extern "C" __attribute__((visibility("default"))) QtHarnessTable*
sashPluginInit(const char* configuration, int32_t* error, QtHarnessVersion interfaceVersion, QtHarnessVersion tableVersion)
{
    const QtHarnessVersion wantedInterface = QT_HARNESS_INTERFACE_VERSION, wantedTable = QT_HARNESS_TABLE_VERSION;
    // Major and minor of both versions must equal the ones this plug-in was built with; any
    // difference, even a newer minor, is refused.
    const bool matches = interfaceVersion.major == wantedInterface.major && interfaceVersion.minor == wantedInterface.minor &&
                         tableVersion.major == wantedTable.major && tableVersion.minor == wantedTable.minor;
    // error may be null; 0 means accepted and 1 a version mismatch.
    if (error)
        *error = matches ? 0 : 1;
    if (!matches) {
        std::fprintf(stderr, "quivertide-harness: the program speaks interface %u.%u, table %u.%u; this plug-in %u.%u, %u.%u\n",
                     interfaceVersion.major, interfaceVersion.minor, tableVersion.major, tableVersion.minor,
                     wantedInterface.major, wantedInterface.minor, wantedTable.major, wantedTable.minor);
        return nullptr;
    }
    // A null configuration counts as empty text, so every default applies; a second call replaces
    // the earlier session.
    gSession = std::make_unique<harness::PluginSession>(configuration ? configuration : "", monotonicMs, calendarSeconds,
                                                        stdout, stderr);
    return &gTable;
}

// The session's verdict becomes the program's exit status.
extern "C" __attribute__((visibility("default"))) int32_t sashPluginExitStatus()
{
    // With no session, because init refused the versions or was never called, the status is 1, a
    // failure.
    return gSession ? gSession->exitStatus() : 1;
}
