// Our plug-in's session driven as the program drives it: the settings conversation, the run
// plan, frames on a fake clock, the result files and the summary.
#include "harness/plugin_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "foundation/temp_folder_testing.h"

namespace {

using harness::PluginSession;

// Reads a whole written file into a string; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program's side of a session. It holds the temporary results folder, a fake millisecond
// clock, the summary and log streams, and the two settings the program pretends to have. It
// answers each command the way the program would.
struct Session {
    TestTempFolder out;
    double nowMs = 1000.0;
    std::FILE* summary = std::tmpfile();
    std::FILE* log = std::tmpfile();
    // Declared after out, nowMs, summary and log because its constructor's arguments read them,
    // and members are built in declaration order.
    PluginSession session;
    // Settings the program has: an enumeration and an integer.
    int32_t level = 4;
    std::string lighting = "HIGH";

    // The folder is always appended as the configuration's out= entry. The clock lambda returns
    // nowMs, which only a run in command() advances. The second lambda returns a fixed count of
    // seconds, from which the test expects the JSON date and the time stamp in file names.
    explicit Session(const std::string& config)
        : session(config + "; out=" + out.path(), [this] { return nowMs; }, [] { return 1700000000LL; }, summary, log)
    {
    }
    ~Session()
    {
        std::fclose(summary);
        std::fclose(log);
    }
    // Flushes and rewinds before reading, so everything the session wrote is returned from its
    // start.
    static std::string text(std::FILE* file)
    {
        std::fflush(file);
        std::rewind(file);
        std::string all;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            all.append(buffer, n);
        return all;
    }
    // The program's side of one command.
    int32_t command(const std::vector<double>& frameMs = {})
    {
        const char* argument = nullptr;
        // Asks for the next command as the program does whenever it waits. Each case makes the
        // calls the header asks of the program for that code, and frameMs is used only by a run.
        const int32_t code = session.nextCommand(&argument);
        switch (code) {
        // Lighting is described as an enumeration, one record per value with ranged -1. Level is
        // an integer of range 1 to 8; its record keeps ranged 0 from the zero initialisation,
        // which marks the bounds as holding the range.
        case QT_HARNESS_DESCRIBE_SETTINGS:
            for (const char* name : {"LOW", "HIGH"}) {
                QtHarnessDescription d = {};
                d.type = QT_HARNESS_TYPE_ENUM;
                d.key = "Lighting";
                d.value_name = name;
                d.ranged = -1;
                session.describeSetting(&d);
            }
            {
                QtHarnessDescription d = {};
                d.type = QT_HARNESS_TYPE_INTEGER;
                d.key = "Level";
                d.minimum.integer = 1;
                d.maximum.integer = 8;
                session.describeSetting(&d);
            }
            break;
        case QT_HARNESS_LIST_BENCHMARKS:
            session.reportBenchmark("bench1");
            session.reportBenchmark("bench demo");
            break;
        case QT_HARNESS_APPLY_SETTINGS:
            // Drains the session's settings until null. Level refuses values above 8, as a setting
            // may refuse a value, so "set Level=9" leaves level at 4 and the test expects the
            // warning "Level is 4 after applying 9".
            while (const QtHarnessSetting* s = session.nextSetting()) {
                if (std::string(s->key) == "Lighting")
                    lighting = s->value.name;
                if (std::string(s->key) == "Level" && s->value.integer <= 8)
                    level = s->value.integer;
            }
            break;
        case QT_HARNESS_REPORT_SETTINGS:
            session.reportSetting("Lighting", QT_HARNESS_TYPE_ENUM, lighting.c_str());
            session.reportSetting("Level", QT_HARNESS_TYPE_INTEGER, &level);
            break;
        case QT_HARNESS_RUN: {
            // Keeps the benchmark name the session asked for; a null argument is kept as "(null)"
            // so the test can compare texts.
            lastRun = argument ? argument : "(null)";
            session.measurementBegan(1);
            double nominal = 0.0;
            // Each frame is announced with the nominal time summed before it, and then the fake
            // clock moves by the frame's milliseconds. The gap between two frame calls on the
            // session's clock is therefore that frame's length. The nominal step is the frame in
            // units of 1/30 s, capped at 16: 20 ms gives 0.6, and 500 ms gives 15, under the cap.
            for (double ms : frameMs) {
                session.frame(nominal);
                nowMs += ms;
                nominal += std::min(ms / (1000.0 / 30.0), 16.0);
            }
            session.measurementEnded();
            const char* renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
            const char* version = "4.5 (Core Profile) Mesa 22.3.6";
            // The results of a finished run in the header's order, without ProgramVersion,
            // Processor, GLVendor and FrameCount; the GL version text is what the JSON's driver is
            // derived from.
            session.reportResult("GLRenderer", QT_HARNESS_TYPE_ENUM, renderer);
            session.reportResult("GLVersion", QT_HARNESS_TYPE_ENUM, version);
            const int32_t width = 1280, height = 720;
            session.reportResult("RenderWidth", QT_HARNESS_TYPE_INTEGER, &width);
            session.reportResult("RenderHeight", QT_HARNESS_TYPE_INTEGER, &height);
            session.reportResult("FrameTime", QT_HARNESS_TYPE_REAL, &nominal);
            // AvgFPS from the nominal time: 99 frames of 0.6 plus one of 15 sum to 74.4, so 30 ×
            // 100 / 74.4 ≈ 40.32.
            const double fps = 30.0 * double(frameMs.size()) / nominal;
            session.reportResult("AvgFPS", QT_HARNESS_TYPE_REAL, &fps);
            break;
        }
        default: break;
        }
        return code;
    }
    std::string lastRun;
};

TEST(PluginSession, RunsWhatIsConfiguredAndWritesEachRunsFiles)
{
    // Two run entries, two repeats and four set entries. The test expects Lighting=LOW to apply.
    // Level=9 is refused by the program side, Missing has no setting, Level=x is no integer and
    // "nothing" names no benchmark, each of these four leaving a warning. Only "bench demo" runs,
    // twice.
    Session s("run=bench demo; run=nothing; repeat=2; set Lighting=LOW; set Level=9; set Missing=1; set Level=x");
    // With settings to apply, the test expects the first four commands in this order: describe,
    // list, apply, report.
    EXPECT_EQ(s.command(), QT_HARNESS_DESCRIBE_SETTINGS);
    EXPECT_EQ(s.command(), QT_HARNESS_LIST_BENCHMARKS);
    EXPECT_EQ(s.command(), QT_HARNESS_APPLY_SETTINGS);
    EXPECT_EQ(s.command(), QT_HARNESS_REPORT_SETTINGS);
    EXPECT_EQ(s.lighting, "LOW");

    // 99 frames of 20 ms and one hitch of 500 ms that the nominal time clamps to 16 frames.
    std::vector<double> frames(99, 20.0);
    // Frame 41 is the hitch: its elapsed time is 40 × 20 + 500 = 1300 ms and its nominal step 500
    // / (1000 / 30) = 15 frames.
    frames.insert(frames.begin() + 40, 500.0);
    EXPECT_EQ(s.command(frames), QT_HARNESS_RUN);
    EXPECT_EQ(s.lastRun, "bench demo");
    // The second repeat: 50 frames of 10 ms, 0.3 nominal frames each, so its AvgFPS is 30 × 50 /
    // 15 = 100.
    EXPECT_EQ(s.command(std::vector<double>(50, 10.0)), QT_HARNESS_RUN);
    EXPECT_EQ(s.command(), QT_HARNESS_QUIT);

    const std::string warnings = Session::text(s.log);
    for (const char* warning : {"there is no setting 'Missing'", "'x' does not fit the setting Level",
                                "Level is 4 after applying 9", "there is no benchmark \"nothing\""})
        EXPECT_NE(warnings.find(warning), std::string::npos) << warning << " in\n" << warnings;

    ASSERT_EQ(s.session.runs().size(), 2u);
    // Three files per run, expected in the order CSV, SVG, JSON, so index 2 is the first run's
    // record and index 5 the second's.
    ASSERT_EQ(s.session.writtenFiles().size(), 6u);
    const nlohmann::json first = nlohmann::json::parse(readFile(s.session.writtenFiles()[2]));
    EXPECT_EQ(first["benchmark"], "bench demo");
    EXPECT_EQ(first["date"], "2023-11-14T22:13:20Z");
    EXPECT_EQ(first["settings"]["Lighting"], "LOW");
    // Settings are read back as texts, so the integer Level appears as "4".
    EXPECT_EQ(first["settings"]["Level"], "4");
    EXPECT_EQ(first["render_size"]["width"], 1280);
    EXPECT_EQ(first["opengl"]["driver"], "Mesa 22.3.6");
    EXPECT_EQ(first["frames"], 100);
    // The plug-in's own clock sees the hitch the nominal time hides.
    EXPECT_DOUBLE_EQ(first["frame_time_ms"]["median"].get<double>(), 20.0);
    // By nearest rank, p99 of 100 frames is the 99th smallest, still 20 ms. Only the 1% low sees
    // the single 500 ms frame, 1000 / 500 = 2 FPS. The measured rate is 100 frames over 2480 ms.
    EXPECT_DOUBLE_EQ(first["frame_time_ms"]["p99"].get<double>(), 20.0);
    EXPECT_DOUBLE_EQ(first["one_percent_low_fps"].get<double>(), 2.0);
    EXPECT_NEAR(first["measured_fps"].get<double>(), 100.0 / 2.48, 1e-9);
    // Only a benchmark's second and later runs are expected to carry statistics over runs.
    EXPECT_FALSE(first.contains("avg_fps_over_runs"));
    EXPECT_NE(s.session.writtenFiles()[0].find("bench_demo-20231114-221320-run1.csv"), std::string::npos);

    const std::string csv = readFile(s.session.writtenFiles()[0]);
    // One header line plus one line per frame.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 101);
    EXPECT_NE(csv.find("\n41,500.0000,1300.0000,15.0000\n"), std::string::npos) << "both clocks, per frame";
    const std::string svg = readFile(s.session.writtenFiles()[1]);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_NE(svg.find("99th 20.00 ms"), std::string::npos);

    const nlohmann::json second = nlohmann::json::parse(readFile(s.session.writtenFiles()[5]));
    EXPECT_EQ(second["avg_fps_over_runs"]["runs"], 2);
    // The mean over runs is expected from the program's AvgFPS of each run as kept in runs(), not
    // from the rate the plug-in measured.
    const double a = s.session.runs()[0].avgFps, b = s.session.runs()[1].avgFps;
    EXPECT_NEAR(second["avg_fps_over_runs"]["mean"].get<double>(), (a + b) / 2, 1e-9);

    const std::string summary = Session::text(s.summary);
    // Each run is expected in the summary as its name padded to a fixed column, then run of
    // repeats.
    EXPECT_NE(summary.find("bench demo           1/2"), std::string::npos) << summary;
    EXPECT_NE(summary.find("AvgFPS over 2 runs"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Result files: " + s.out.path()), std::string::npos) << summary;
}

TEST(PluginSession, AFailedRunIsRecordedAndTheNextOneRuns)
{
    // "all" names no benchmark, so both reported benchmarks run. With no set entries, the test
    // expects three commands before the first run, with no apply step.
    Session s("run=all");
    for (int i = 0; i < 3; ++i) // no settings to apply
        s.command();
    const char* argument = nullptr;
    ASSERT_EQ(s.session.nextCommand(&argument), QT_HARNESS_RUN);
    // The program's side of a run that could not be made: only "Failed" is reported, with no
    // measurement calls. The reports with a null name and a null value follow to see that the
    // session goes on past them.
    s.session.reportResult("Failed", QT_HARNESS_TYPE_ENUM, "The benchmark's scene was not ready within 120 s.");
    s.session.reportResult(nullptr, QT_HARNESS_TYPE_ENUM, "ignored");
    s.session.reportResult("AvgFPS", QT_HARNESS_TYPE_REAL, nullptr);
    EXPECT_EQ(s.command(std::vector<double>(10, 10.0)), QT_HARNESS_RUN);
    EXPECT_EQ(s.command(), QT_HARNESS_QUIT);
    ASSERT_EQ(s.session.runs().size(), 2u);
    EXPECT_TRUE(s.session.runs()[0].failed);
    EXPECT_FALSE(s.session.runs()[1].failed);
    // A failed run is expected to write no CSV or SVG, so its JSON is the first written file, with
    // the reason under "failed".
    const nlohmann::json failed = nlohmann::json::parse(readFile(s.session.writtenFiles()[0]));
    EXPECT_EQ(failed["failed"], "The benchmark's scene was not ready within 120 s.");
    EXPECT_NE(Session::text(s.summary).find("failed: The benchmark's scene"), std::string::npos);
}

TEST(PluginSession, TheVerdictIsZeroOnlyWhenEveryRunHasItsResultAndFiles)
{
    struct Case {
        const char* name;
        const char* config;
        bool failFirst;   // the program reports the first run as failed
        bool unwritable;  // the results folder is a file
        // The exitStatus expected once the session has told the program to quit.
        int32_t status;
    } cases[] = {
        {"every run has its result and files", "run=bench1; run=bench demo", false, false, 0},
        {"a run failed", "run=bench1; run=bench demo", true, false, 1},
        {"nothing to run", "run=nothing", false, false, 1},
        {"the files cannot be written", "run=bench1", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.config);
        if (c.unwritable) {
            // Puts a plain file where the results folder was, so the run's files cannot be
            // written.
            std::filesystem::remove_all(s.out.path());
            std::ofstream(s.out.path()) << "a file where the folder would be";
        }
        bool first = true;
        int32_t code = -1;
        // At most ten commands, so a session that never quits ends the loop and fails the
        // assertion after it instead of hanging.
        for (int i = 0; i < 10 && code != QT_HARNESS_QUIT; ++i) {
            // Until the session ends, the verdict is expected to be failure, so asking early never
            // reads success.
            EXPECT_EQ(s.session.exitStatus(), 1) << "not before the session's end";
            // Index 3 is the first run, after describe, list and report, since no case has
            // settings to apply.
            if (first && c.failFirst && i == 3) {
                const char* argument = nullptr;
                code = s.session.nextCommand(&argument);
                ASSERT_EQ(code, QT_HARNESS_RUN);
                s.session.reportResult("Failed", QT_HARNESS_TYPE_ENUM, "The benchmark's scene ended after 3 of 200 frames.");
                first = false;
                continue;
            }
            code = s.command(std::vector<double>(10, 10.0));
        }
        ASSERT_EQ(code, QT_HARNESS_QUIT);
        const std::string log = Session::text(s.log);
        EXPECT_EQ(s.session.exitStatus(), c.status) << log;
        // The log is expected to name the failure exactly when the status is non-zero.
        EXPECT_EQ(log.find("the session ends with a failure") != std::string::npos, c.status != 0) << log;
    }
}

TEST(PluginSession, NamesAndDriversOfResultFiles)
{
    struct Case {
        const char* version;
        const char* driver;
    } drivers[] = {{"4.5 (Core Profile) Mesa 22.3.6", "Mesa 22.3.6"},
                   {"4.6.0 NVIDIA 535.104.05", "NVIDIA 535.104.05"},
                   {"4.5", ""},
                   {"", ""},
                   {"4.5 (Core Profile", ""}};
    for (const Case& c : drivers)
        EXPECT_EQ(harness::glDriverOf(c.version), c.driver) << c.version;
    // Each '.' and '/' becomes '_': "../../" gives six underscores, and an empty name gives
    // "benchmark".
    EXPECT_EQ(harness::fileNameOf("bench demo"), "bench_demo");
    EXPECT_EQ(harness::fileNameOf("../../etc/passwd"), "______etc_passwd");
    EXPECT_EQ(harness::fileNameOf(""), "benchmark");
}

} // namespace
