/*
 * Drives one benchmarking session as a state machine behind nextCommand: the program is told in
 * turn to describe its settings, list its benchmarks, apply the configured settings (skipped when
 * none fit), report them back, run each planned benchmark, and quit. Callbacks arriving between
 * commands fill shared state (setting descriptions, benchmark names, read-back values, results and
 * frame timestamps) that nextCommand consumes on its next call. The first Running call builds the
 * plan; each later one first closes the previous run with finishRun, which computes statistics and
 * writes its files. Finished runs feed the closing summary and exitStatus.
 */
#include "harness/plugin_session.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace harness {

PluginSession::PluginSession(const std::string& configuration, Clock clock, Calendar calendar, std::FILE* out,
                             std::FILE* log)
    : mConfig(parsePluginConfig(configuration)), mClock(std::move(clock)), mCalendar(std::move(calendar)), mOut(out),
      mLog(log)
{
    // Read once, so every file of the session carries the same start time in its name.
    mStartSeconds = mCalendar();
    // Configuration errors are only warned about; the session still runs on the statements that
    // were understood.
    for (const std::string& error : mConfig.errors)
        warn("configuration: " + error);
}

void PluginSession::warn(const std::string& text) { std::fprintf(mLog, "quivertide-harness: %s\n", text.c_str()); }

std::string PluginSession::stamp(const char* pattern, long long when) const
{
    // Formatted in UTC, so names do not depend on the local time zone; the two patterns used give
    // at most 20 characters for four-digit years, well inside 64 bytes.
    const std::time_t seconds = std::time_t(when);
    std::tm utc = {};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::strftime(text, sizeof text, pattern, &utc);
    return text;
}

int32_t PluginSession::nextCommand(const char** argument)
{
    switch (mPhase) {
    // The first phases each answer one command and advance, so DESCRIBE_SETTINGS always precedes
    // LIST_BENCHMARKS; describeSetting and reportBenchmark calls arrive in between.
    case Phase::Start: mPhase = Phase::Described; return QT_HARNESS_DESCRIBE_SETTINGS;
    case Phase::Described: mPhase = Phase::Listed; return QT_HARNESS_LIST_BENCHMARKS;
    case Phase::Listed:
        mPhase = Phase::Applied;
        // Configured settings are matched only now, after the program has described them; if none
        // survive, APPLY_SETTINGS is skipped and control falls through to request the read-back at
        // once.
        prepareSettings();
        if (!mRecords.empty())
            return QT_HARNESS_APPLY_SETTINGS;
        [[fallthrough]];
    case Phase::Applied:
        mPhase = Phase::Running;
        return QT_HARNESS_REPORT_SETTINGS;
    case Phase::Running:
        // On the first Running call no run is pending, so the plan is built; every later call
        // first closes the run the program just ended, so planRuns runs only once.
        if (mRunPending)
            finishRun();
        else
            planRuns();
        if (mNextRun < mPlan.size()) {
            const PlannedRun& next = mPlan[mNextRun++];
            // Per-run state is reset before each run; the run's settings are a copy of the
            // read-back as it stood before any run.
            mCurrent = RunRecord{};
            mCurrent.benchmark = next.benchmark;
            mCurrent.run = next.run;
            mCurrent.repeats = mConfig.repeat;
            mCurrent.settings = mReadBack;
            mFrameStarts.clear();
            mNominalTimes.clear();
            mEnded = false;
            mHasResult = false;
            mRunPending = true;
            // The argument points into mPlan, which is no longer changed once planned, so the text
            // stays valid.
            if (argument)
                *argument = next.benchmark.c_str();
            return QT_HARNESS_RUN;
        }
        // Any call after this lands in Done and keeps answering QUIT.
        mPhase = Phase::Done;
        printSummary();
        if (exitStatus() != 0)
            warn("the session ends with a failure: " + std::to_string(failedRuns()) + " of " + std::to_string(mPlan.size()) +
                 " planned runs without a result, " + std::to_string(mUnwritten) + " files not written");
        return QT_HARNESS_QUIT;
    case Phase::Done: break;
    }
    return QT_HARNESS_QUIT;
}

unsigned PluginSession::failedRuns() const
{
    unsigned failed = 0;
    for (const RunRecord& r : mRuns)
        failed += r.failed ? 1 : 0;
    // Planned runs never recorded count as failed: with 6 planned, 4 recorded and 1 of those
    // failed, the result is 1 + 2 = 3; min keeps the unsigned subtraction from wrapping.
    return failed + unsigned(mPlan.size() - std::min(mPlan.size(), mRuns.size()));
}

int32_t PluginSession::exitStatus() const
{
    // An empty plan, a session still in progress, a failed run or an unwritten file each yield 1.
    return mPhase == Phase::Done && !mPlan.empty() && failedRuns() == 0 && mUnwritten == 0 ? 0 : 1;
}

void PluginSession::describeSetting(const QtHarnessDescription* description)
{
    if (!description || !description->key)
        return;
    // A key described again keeps its first place in mSettingOrder; its type follows the latest
    // description, and each enumeration description adds one allowed name, so three values arrive
    // as three calls.
    auto [at, added] = mSettings.try_emplace(description->key);
    if (added)
        mSettingOrder.push_back(description->key);
    at->second.type = description->type;
    if (description->type == QT_HARNESS_TYPE_ENUM && description->value_name)
        at->second.names.push_back(description->value_name);
}

void PluginSession::prepareSettings()
{
    // Undescribed settings, unknown enumeration names, numbers with trailing text and switches
    // other than ON, OFF, 1 or 0 are warned about and dropped; the rest become records in
    // configuration order.
    for (const auto& [key, text] : mConfig.settings) {
        const auto found = mSettings.find(key);
        if (found == mSettings.end()) {
            warn("there is no setting '" + key + "'; it is left out");
            continue;
        }
        QtHarnessSetting record = {};
        record.type = found->second.type;
        // Records hold raw pointers into mRecordTexts, and nextSetting hands out pointers into
        // mRecords; emplace_back on a deque never moves existing elements, so both stay valid.
        record.key = mRecordTexts.emplace_back(key).c_str();
        char* end = nullptr;
        bool valid = !text.empty();
        switch (record.type) {
        case QT_HARNESS_TYPE_ENUM: {
            bool known = false;
            for (const std::string& name : found->second.names)
                known = known || name == text;
            if (!known) {
                std::string names;
                for (const std::string& name : found->second.names)
                    names += (names.empty() ? "" : ", ") + name;
                warn("'" + text + "' is no value of " + key + " (" + names + "); it is left out");
                continue;
            }
            record.value.name = mRecordTexts.emplace_back(text).c_str();
            break;
        }
        case QT_HARNESS_TYPE_INTEGER:
            // The value is narrowed to 32 bits; the whole text must have been consumed, and the
            // empty-text test above covers strtol reading nothing.
            record.value.integer = int32_t(std::strtol(text.c_str(), &end, 10));
            valid = valid && !*end;
            break;
        case QT_HARNESS_TYPE_REAL:
            record.value.real = std::strtod(text.c_str(), &end);
            valid = valid && !*end;
            break;
        case QT_HARNESS_TYPE_SWITCH:
            valid = text == "ON" || text == "OFF" || text == "1" || text == "0";
            // The integer is 1 only for ON or 1, and 0 otherwise.
            record.value.integer = text == "ON" || text == "1";
            break;
        default: valid = false;
        }
        if (!valid) {
            warn("'" + text + "' does not fit the setting " + key + "; it is left out");
            continue;
        }
        mRecords.push_back(record);
    }
}

const QtHarnessSetting* PluginSession::nextSetting()
{
    // Each record is handed out once; after the last, null ends the list for the program.
    if (mNextRecord >= mRecords.size())
        return nullptr;
    return &mRecords[mNextRecord++];
}

void PluginSession::reportSetting(const char* key, int32_t type, const void* value)
{
    if (!key || !value)
        return;
    std::string text;
    // Values become text in the configuration's own forms, with switches as ON or OFF, so
    // checkReadBack can compare strings; unknown types are dropped.
    switch (type) {
    case QT_HARNESS_TYPE_ENUM: text = static_cast<const char*>(value); break;
    case QT_HARNESS_TYPE_INTEGER: text = std::to_string(*static_cast<const int32_t*>(value)); break;
    case QT_HARNESS_TYPE_SWITCH: text = *static_cast<const int32_t*>(value) ? "ON" : "OFF"; break;
    case QT_HARNESS_TYPE_REAL: {
        char number[64];
        std::snprintf(number, sizeof number, "%g", *static_cast<const double*>(value));
        text = number;
        break;
    }
    default: return;
    }
    // The list is only appended to; each run copies all of it when it starts.
    mReadBack.emplace_back(key, text);
}

void PluginSession::checkReadBack()
{
    // Settings the program never described were already warned about in prepareSettings, so the
    // count test keeps them from being warned about twice.
    for (const auto& [key, wanted] : mConfig.settings) {
        for (const auto& [readKey, value] : mReadBack) {
            if (readKey == key && value != wanted && mSettings.count(key))
                warn(key + " is " + value + " after applying " + wanted + " (the program refused or adjusted it)");
        }
    }
}

void PluginSession::reportBenchmark(const char* name)
{
    if (name)
        mBenchmarks.push_back(name);
}

void PluginSession::planRuns()
{
    // Checked here because the first Running call is the first point after the program has
    // reported its settings.
    checkReadBack();
    std::vector<std::string> chosen;
    // "all" expands to every listed benchmark in listing order, and names may repeat, so "run=a;
    // run=all" plans a twice; chosen {a, b} with repeat 3 plans a1, a2, a3, b1, b2, b3.
    for (const std::string& name : mConfig.runs) {
        if (name == "all") {
            chosen.insert(chosen.end(), mBenchmarks.begin(), mBenchmarks.end());
            continue;
        }
        bool known = false;
        for (const std::string& listed : mBenchmarks)
            known = known || listed == name;
        if (known) {
            chosen.push_back(name);
            continue;
        }
        std::string names;
        for (const std::string& listed : mBenchmarks)
            names += (names.empty() ? "" : ", ") + ("\"" + listed + "\"");
        warn("there is no benchmark \"" + name + "\" (there are " + names + "); it is left out");
    }
    // Only a configuration with no run statement at all takes every benchmark; one whose names
    // were all unknown plans nothing, so the session ends with status 1.
    if (mConfig.runs.empty())
        chosen = mBenchmarks;
    for (const std::string& name : chosen)
        for (unsigned run = 1; run <= mConfig.repeat; ++run)
            mPlan.push_back({name, run});
    if (mPlan.empty())
        warn("nothing to run");
}

void PluginSession::reportResult(const char* name, int32_t type, const void* value)
{
    if (!name || !value)
        return;
    const std::string key = name;
    if (type == QT_HARNESS_TYPE_ENUM) {
        const std::string text = static_cast<const char*>(value);
        if (key == "ProgramVersion")
            mCurrent.programVersion = text;
        else if (key == "Processor")
            mCurrent.processor = text;
        else if (key == "GLRenderer")
            mCurrent.glRenderer = text;
        else if (key == "GLVersion")
            mCurrent.glVersion = text;
        else if (key == "GLVendor")
            mCurrent.glVendor = text;
        else if (key == "Failed") {
            mCurrent.failed = true;
            mCurrent.failure = text;
        }
    } else if (type == QT_HARNESS_TYPE_INTEGER) {
        const int32_t number = *static_cast<const int32_t*>(value);
        if (key == "RenderWidth")
            mCurrent.renderWidth = number;
        else if (key == "RenderHeight")
            mCurrent.renderHeight = number;
    } else if (type == QT_HARNESS_TYPE_REAL) {
        const double number = *static_cast<const double*>(value);
        // AvgFPS is the only report that counts as a result; without it finishRun marks the run
        // failed. Other names and types are ignored.
        if (key == "AvgFPS") {
            mCurrent.avgFps = number;
            mHasResult = true;
        } else if (key == "FrameTime")
            mCurrent.nominalFrames = number;
    }
}

void PluginSession::measurementBegan(int32_t)
{
    // A new measurement discards the frames of any earlier one in the same run, so only the last
    // measurement is kept.
    mFrameStarts.clear();
    mNominalTimes.clear();
    mEnded = false;
}

void PluginSession::frame(double nominalTime)
{
    // The start of each frame is taken on the plug-in's own clock as the call arrives; the
    // program's nominal time is kept beside it.
    mFrameStarts.push_back(mClock());
    mNominalTimes.push_back(nominalTime);
}

void PluginSession::measurementEnded()
{
    mEndMs = mClock();
    mEnded = true;
}

void PluginSession::finishRun()
{
    mRunPending = false;
    RunRecord& r = mCurrent;
    r.date = stamp("%Y-%m-%dT%H:%M:%SZ", mCalendar());
    if (!r.failed && !mHasResult) {
        r.failed = true;
        r.failure = "The program ended the run without a result.";
    }
    if (!r.failed) {
        const size_t n = mFrameStarts.size();
        for (size_t i = 0; i < n; ++i) {
            // Frame i lasts until frame i+1 starts; the last one ends at measurementEnded's time,
            // or lasts 0 if the measurement never ended. Starts 0, 16, 33 with end 50 give 16, 17,
            // 17 ms. Nominal deltas follow the same rule, with the FrameTime result closing the
            // last one.
            const double end = i + 1 < n ? mFrameStarts[i + 1] : (mEnded ? mEndMs : mFrameStarts[i]);
            r.frameMs.push_back(end - mFrameStarts[i]);
            const double nominalEnd = i + 1 < n ? mNominalTimes[i + 1] : r.nominalFrames;
            r.nominalDelta.push_back(nominalEnd - mNominalTimes[i]);
        }
        r.stats = frameStatistics(r.frameMs);
    }
    // Repeat statistics go on the last run of a benchmark only, over the AvgFPS of its earlier
    // successful runs plus this one if it succeeded: runs at 60, 62 and a failure give two rates.
    if (r.run == r.repeats && r.repeats > 1) {
        std::vector<double> rates;
        for (const RunRecord& earlier : mRuns)
            if (earlier.benchmark == r.benchmark && !earlier.failed)
                rates.push_back(earlier.avgFps);
        if (!r.failed)
            rates.push_back(r.avgFps);
        r.hasRepeatStatistics = true;
        r.repeatStats = repeatStatistics(rates);
    }
    if (r.failed)
        warn("\"" + r.benchmark + "\" run " + std::to_string(r.run) + " failed: " + r.failure);
    // Files are written before the record is stored, and a failed run still gets its JSON file.
    writeRunFiles(r);
    mRuns.push_back(r);
}

void PluginSession::writeRunFiles(RunRecord& record)
{
    // Relative folders resolve against the current directory; a failure to create it is not
    // reported here but surfaces as failed writes below.
    const std::filesystem::path folder = std::filesystem::absolute(mConfig.outFolder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string base =
        fileNameOf(record.benchmark) + "-" + stamp("%Y%m%d-%H%M%S", mStartSeconds) + "-run" + std::to_string(record.run);
    auto write = [&](const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        std::ofstream file(path, std::ios::binary);
        file << text;
        file.close();
        // close flushes first, so this check catches errors raised by the final flush as well as a
        // failed open.
        if (!file) {
            warn("could not write " + path.string());
            ++mUnwritten;
        } else
            mWritten.push_back(path.string());
    };
    // Only successful runs have frame data; a failed run's JSON gets empty names for the CSV and
    // SVG files.
    const bool frames = !record.failed;
    if (frames) {
        write(base + ".csv", frameCsv(record));
        write(base + ".svg", frameSvg(record));
    }
    write(base + ".json", runJson(record, frames ? base + ".csv" : "", frames ? base + ".svg" : ""));
}

void PluginSession::printSummary()
{
    std::fprintf(mOut, "\nQuivertide Benchmark results\n");
    std::fprintf(mOut, "%-16s %7s %9s %10s %8s %8s %9s\n", "benchmark", "run", "AvgFPS", "median ms", "p95 ms",
                 "p99 ms", "1% low");
    for (const RunRecord& r : mRuns) {
        const std::string run = std::to_string(r.run) + "/" + std::to_string(r.repeats);
        // Failed runs show their failure text instead of numbers.
        if (r.failed) {
            std::fprintf(mOut, "%-16s %7s   failed: %s\n", r.benchmark.c_str(), run.c_str(), r.failure.c_str());
            continue;
        }
        std::fprintf(mOut, "%-16s %7s %9.2f %10.2f %8.2f %8.2f %9.2f\n", r.benchmark.c_str(), run.c_str(), r.avgFps,
                     r.stats.medianMs, r.stats.p95Ms, r.stats.p99Ms, r.stats.onePercentLowFps);
    }
    for (const RunRecord& r : mRuns) {
        if (r.hasRepeatStatistics)
            std::fprintf(mOut, "%-16s AvgFPS over %u runs: mean %.2f, standard deviation %.2f (%.1f %%)\n",
                         r.benchmark.c_str(), r.repeatStats.runs, r.repeatStats.mean, r.repeatStats.standardDeviation,
                         100.0 * r.repeatStats.coefficientOfVariation);
    }
    // The folder line appears only if at least one file was written.
    if (!mWritten.empty())
        std::fprintf(mOut, "Result files: %s\n",
                     std::filesystem::absolute(mConfig.outFolder).lexically_normal().string().c_str());
    // Flushed so the table is out before the program exits on QUIT.
    std::fflush(mOut);
}

} // namespace harness
