#pragma once
// Our harness plug-in's side of one program run: it learns the settings and benchmarks, applies
// the configured settings and reads them back, runs each configured benchmark as often as asked,
// times every frame on its own monotonic clock, writes the result files of each run and ends
// the program with a summary table.
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness/plugin_config.h"
#include "harness/quivertide_harness.h"
#include "harness/run_record.h"

namespace harness {

class PluginSession {
public:
    using Clock = std::function<double()>; // milliseconds, monotonic
    using Calendar = std::function<long long()>; // seconds since 1970, for dates

    // `out` receives the summary and `log` the warnings.
    PluginSession(const std::string& configuration, Clock clock, Calendar calendar, std::FILE* out, std::FILE* log);

    int32_t nextCommand(const char** argument);
    const QtHarnessSetting* nextSetting();
    void describeSetting(const QtHarnessDescription* description);
    void reportSetting(const char* key, int32_t type, const void* value);
    void reportBenchmark(const char* name);
    void reportResult(const char* name, int32_t type, const void* value);
    void measurementBegan(int32_t value);
    void frame(double nominalTime);
    void measurementEnded();

    const PluginConfig& config() const { return mConfig; }
    const std::vector<RunRecord>& runs() const { return mRuns; }
    // Every file written so far, in order.
    const std::vector<std::string>& writtenFiles() const { return mWritten; }
    // The session's verdict, for the program's exit status: 0 once every planned run has its
    // result and its files, 1 otherwise (a run failed, a file could not be written, nothing was
    // run, or the session has not come to its end).
    int32_t exitStatus() const;

private:
    enum class Phase { Start, Described, Listed, Applied, Running, Done };
    struct Described {
        int32_t type = 0;
        std::vector<std::string> names; // enumerations
    };
    struct PlannedRun {
        std::string benchmark;
        unsigned run;
    };

    void warn(const std::string& text);
    void prepareSettings();
    void checkReadBack();
    void planRuns();
    void finishRun();
    void writeRunFiles(RunRecord& record);
    void printSummary();
    // Planned runs without a result: failed, or never run.
    unsigned failedRuns() const;
    std::string stamp(const char* pattern, long long when) const;

    PluginConfig mConfig;
    Clock mClock;
    Calendar mCalendar;
    std::FILE* mOut;
    std::FILE* mLog;
    long long mStartSeconds = 0;
    Phase mPhase = Phase::Start;

    std::map<std::string, Described> mSettings;
    std::vector<std::string> mSettingOrder;
    std::vector<std::pair<std::string, std::string>> mReadBack;
    std::vector<std::string> mBenchmarks;

    std::deque<QtHarnessSetting> mRecords; // handed out by nextSetting
    std::deque<std::string> mRecordTexts;  // the texts they point at
    size_t mNextRecord = 0;

    std::vector<PlannedRun> mPlan;
    size_t mNextRun = 0;
    bool mRunPending = false;
    RunRecord mCurrent;
    std::vector<double> mFrameStarts;  // own clock, ms
    std::vector<double> mNominalTimes; // as the program passed them
    double mEndMs = 0.0;
    bool mEnded = false;
    bool mHasResult = false;

    std::vector<RunRecord> mRuns;
    std::vector<std::string> mWritten;
    unsigned mUnwritten = 0; // files that could not be written
};

} // namespace harness
