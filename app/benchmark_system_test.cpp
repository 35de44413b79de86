// Benchmark runs and the harness: attaching plug-ins (each message and the state it leaves),
// the command loop with its settings commands, whole runs with their results, runs that cannot
// be made, and the measurement arithmetic on a fake clock.
#include "app/benchmark_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/benchmark_testing.h"
#include "app/demo_area.h"
#include "app/demo_flow_testing.h"
#include "app/sample_areas.h"
#include "foundation/property.h"
#include "foundation/temp_folder_testing.h"
#include "input/virtual_keys.h"
#include "scene/scheduler_resource.h"
#include "scene/scheduler_unit.h"

// Both test areas are registered as kinds of cArea; the tests hand their sClassInfo to
// addBenchmark, while the "no area" cases pass sMain's instead.
RK_REGISTER_CLASS(benchtest::aBenchTestScene, cArea)
RK_REGISTER_CLASS(benchtest::aBenchTestStuck, cArea)

namespace {

using benchtest::BenchRig;
using benchtest::pluginPath;

// True when `part` occurs anywhere in `text`; an empty `part` always matches, since find of an
// empty string succeeds at position zero.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts occurrences of `part`, overlapping ones included, because each search restarts one
// character past the last match: "aaa" holds "aa" twice. The tests only count non-empty parts.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // Each pass moves `at` to the next match at or after at + 1, and the loop ends when find
    // returns npos.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Each way of loading a plug-in must end in a known attach state, and stderr must show the listed
// messages in that order. Other text may come before, between or after them.
TEST(HarnessAttach, EachPluginGivesItsMessageAndState)
{
    // One attach attempt: the text handed to the harness switch, whether it should attach, and the
    // stderr messages it must produce.
    struct Case {
        const char* name;
        std::string text;          // after "-sash"
        bool attached;
        std::vector<std::string> messages; // on standard error, in order
    } cases[] = {
        {"nothing after the switch", "", false, {"Sash Failed loading: ''", "ERROR: Couldn't load the plugin."}},
        {"a missing library", pluginPath("missing"), false,
         {"Sash Failed loading: '" + pluginPath("missing") + "'", "ERROR: Couldn't load the plugin."}},
        {"no entry", pluginPath("no_entry"), false,
         {"ERROR: Plugin does not have the correct entry point.", "ERROR: Couldn't load the plugin."}},
        {"a version mismatch", pluginPath("version_mismatch"), false, {"ERROR: Plugin version mismatch."}},
        {"word 1 zero", pluginPath("no_next_command"), false, {"ERROR: Plugin is misconfigured."}},
        {"no table", pluginPath("null_table"), false, {"ERROR: Plugin is misconfigured."}},
        {"a good one, blanks around its path", "  " + pluginPath("good") + " ;0", true, {}},
    };
    // A fresh rig for every case, so no case inherits an attached plug-in or a changed state from
    // the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BenchRig rig;
        // The attach happens while start() constructs sBenchmark, so stderr is captured around
        // start() itself.
        testing::internal::CaptureStderr();
        rig.start(c.text.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        // The harness object, mSASHEnable and mBenchmarkState must all agree: attached with
        // STATE_HARNESS, or not attached with STATE_IDLE.
        EXPECT_EQ(rig.bench->harness().attached(), c.attached);
        EXPECT_EQ(rig.bench->mSASHEnable, c.attached);
        EXPECT_EQ(rig.bench->mBenchmarkState, c.attached ? u32(sBenchmark::STATE_HARNESS) : u32(sBenchmark::STATE_IDLE));
        // `at` moves past each message that is found, which enforces the order. After a miss it
        // stays put, so the later messages are still searched from the same place.
        size_t at = 0;
        for (const std::string& message : c.messages) {
            const size_t found = err.find(message, at);
            EXPECT_NE(found, std::string::npos) << "missing \"" << message << "\" in:\n" << err;
            at = found == std::string::npos ? at : found + message.size();
        }
        // A case with no expected messages requires stderr to be completely empty.
        if (c.messages.empty()) {
            EXPECT_EQ(err, "");
        }
        // In " ;0" the blanks around the path are dropped and the text after ';' becomes the
        // configuration "0". The good plug-in logs that configuration when it is initialised.
        if (c.attached) {
            EXPECT_EQ(rig.bench->harness().configuration(), "0");
            EXPECT_TRUE(contains(rig.pluginLog(), "init 0 versions 0.2 0.6")) << rig.pluginLog();
        }
    }
}

// A bare file name is resolved against the current folder. Here "good.so" resolves to the full
// path in the plug-in folder, not to a name found through the system's library search.
TEST(HarnessAttach, APathWithoutSlashIsTheStartFoldersNeverTheLibrarySearch)
{
    // The starting folder is saved and restored straight after start(), so the rest of the test
    // and later tests run in the usual folder.
    const std::string before = std::filesystem::current_path();
    std::filesystem::current_path(QT_TEST_PLUGIN_DIR);
    BenchRig rig;
    testing::internal::CaptureStderr();
    rig.start("good.so;0");
    const std::string err = testing::internal::GetCapturedStderr();
    std::filesystem::current_path(before);
    EXPECT_TRUE(rig.bench->harness().attached()) << err;
    EXPECT_EQ(rig.bench->harness().libraryPath(), pluginPath("good"));

    // A second attach is refused and keeps the first.
    testing::internal::CaptureStderr();
    // A second attach is refused with its own message, and the first plug-in stays attached.
    EXPECT_FALSE(rig.bench->harness().attach(pluginPath("good").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: sashInit() called more than once.\n");
    EXPECT_TRUE(rig.bench->harness().attached());
}

// Each set entry reads name=kind:value, and the kind numbers match the describe records below. The
// script ends with 0, so a single frame runs the whole command list and ends the program.
TEST(HarnessCommands, SettingsAreDescribedAppliedAndReadBack)
{
    BenchRig rig;
    // Applied: an enumeration by its exact name, an integer, a real, a switch and a setting the
    // harness is not told of; refused: a name in the wrong case, an out-of-range integer, an
    // unknown key and a key with the wrong type.
    const std::string script = "2 set:Lighting=4:LOW set:Level=2:7 set:Gamma=3:1.5 set:VSYNC=5:9 set:Volume=2:5 "
                               "set:Lighting=4:high set:Level=2:11 set:Bogus=2:1 set:Gamma=2:2 4 3 0";
    // The harness text is the plug-in path, ';', and then the script the test plug-in follows.
    rig.start((pluginPath("good") + ";" + script).c_str());
    // One frame is enough because the settings commands ask for the next command within the same
    // frame.
    rig.frame();
    EXPECT_TRUE(rig.main->isExiting());
    const std::string log = rig.pluginLog();
    // Every record is filled afresh: no value name or range leaks into the next one.
    const std::string described = "command 2\n"
                                  "describe 4 Lighting LOW 0 0 -1\n"
                                  "describe 4 Lighting MEDIUM 0 0 -1\n"
                                  "describe 4 Lighting HIGH 0 0 -1\n"
                                  "describe 2 Level - 1 10 0\n"
                                  "describe 3 Gamma - 0.5 3 0\n"
                                  "describe 5 VSYNC - 0 0 -1\n"
                                  "command 4\n"
                                  "command 3\n"
                                  "setting Lighting 4 LOW\n"
                                  "setting Level 2 7\n"
                                  "setting Gamma 3 1.5\n"
                                  "setting VSYNC 5 1\n"
                                  "command 0\n";
    // Command 2 describes only the GRAPHICS and DISPLAY items, and only those that are not flags:
    // Volume (SOUNDS) and Flags are left out. Value names appear once per enum value, "-" stands
    // where an item has no value name, and the ranges match setRange (1 10, 0.5 3). The readback
    // after command 3 shows VSYNC, set to 9, as 1.
    EXPECT_TRUE(contains(log, described)) << log;
    // Volume was never described, yet its set was still applied.
    EXPECT_EQ(rig.settings.owner.volume, 5);
    // Lighting keeps LOW (0) because "high" in the wrong case was refused. Level keeps 7 because
    // 11 lies outside 1..10.
    EXPECT_EQ(rig.settings.owner.lighting, 0);
    EXPECT_EQ(rig.settings.owner.level, 7);
}

// Command 5 lists the benchmarks and command 6:beta runs only beta. Beta's 12 frames at the rig's
// 1/30 s each should give 30 FPS.
TEST(HarnessCommands, AFullRunThroughTheCommandLoopReportsItsResult)
{
    BenchRig rig;
    rig.start((pluginPath("good") + ";5 6:beta 0").c_str());
    rig.bench->addBenchmark("alpha", &benchtest::aBenchTestScene::sClassInfo, 10);
    rig.bench->addBenchmark("beta", &benchtest::aBenchTestScene::sClassInfo, 12);
    // With no name given, the entry is listed under its area's name, "BenchTestScene".
    rig.bench->addBenchmark(nullptr, &benchtest::aBenchTestScene::sClassInfo, 5);
    testing::internal::CaptureStderr();
    // runUntilDone gives the number of frames it took, or -1 if the limit ran out first.
    EXPECT_GT(rig.runUntilDone(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(rig.main->isExiting());
    // Command 0 ends the session and detaches, and the program is told to exit.
    EXPECT_FALSE(rig.bench->harness().attached()) << "command 0 lets the plug-in go";
    const std::string log = rig.pluginLog();
    EXPECT_TRUE(contains(log, "command 5\nbenchmark alpha\nbenchmark beta\nbenchmark BenchTestScene\ncommand 6\n")) << log;
    // "begin 1" starts the run, and the plug-in sees the measured frames numbered from 0.
    EXPECT_TRUE(contains(log, "begin 1\nframe 0\nframe 1\nframe 2\n")) << log;
    // Exactly twelve frame records, one for each measured frame of beta's length.
    EXPECT_EQ(countOf(log, "frame "), 12u);
    const sBenchmark::BenchmarkInfo& beta = rig.bench->benchmark(1);
    EXPECT_NEAR(beta.mAvgFPS, 30.0f, 0.1f);
    std::ostringstream result;
    // The expected result line is built from the measured value. Only its first 20 characters are
    // compared, which covers the leading digits but not every printed decimal.
    result << "result AvgFPS 3 " << double(beta.mAvgFPS);
    EXPECT_TRUE(contains(log, "result FrameCount 2 12\n")) << log;
    EXPECT_TRUE(contains(log, result.str().substr(0, 20))) << log;
    EXPECT_TRUE(contains(log, "\nend\ncommand 0\n")) << log;
    // Alpha never ran, so its average stays at the initial zero.
    EXPECT_EQ(rig.bench->benchmark(0).mAvgFPS, 0.0f) << "only beta ran";
}

// A run request with an unknown name runs every registered benchmark in turn, and only after the
// last one does it ask the harness for the next command.
TEST(HarnessCommands, AnUnknownNameRunsEveryBenchmarkThenWaitsForTheHarness)
{
    BenchRig rig;
    rig.start((pluginPath("good") + ";6:nobody 0").c_str());
    for (const char* name : {"alpha", "beta", "gamma"})
        rig.bench->addBenchmark(name, &benchtest::aBenchTestScene::sClassInfo, 4);
    EXPECT_GT(rig.runUntilDone(), 0);
    const std::string log = rig.pluginLog();
    EXPECT_EQ(countOf(log, "begin 1"), 3u) << log;
    EXPECT_EQ(countOf(log, "result AvgFPS"), 3u) << log;
    // Two commands in total: the 6:nobody request and the final 0, with no question in between the
    // three runs.
    EXPECT_EQ(countOf(log, "command "), 2u) << "asked again only after the last one: " << log;
    for (u32 i = 0; i < 3; ++i)
        EXPECT_GT(rig.bench->benchmark(i).mAvgFPS, 0.0f) << i;
}

// A run that cannot start sends a "result Failed" record, and the harness is asked for its next
// command as usual.
TEST(HarnessCommands, RunsThatCannotBeMadeAreReportedAndTheHarnessGoesOn)
{
    struct Case {
        const char* name;
        RkClassInfo* areaClass;
        const char* failure;
    } cases[] = {
        {"an area that is never ready", &benchtest::aBenchTestStuck::sClassInfo,
         "result Failed 4 The benchmark's scene was not ready within 2 s.\n"},
        {"a class that is no area", &sMain::sClassInfo, "result Failed 4 The benchmark's class is not an area.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BenchRig rig;
        rig.start((pluginPath("good") + ";6:broken 6:fine 0").c_str());
        rig.bench->addBenchmark("broken", c.areaClass, 10);
        rig.bench->addBenchmark("fine", &benchtest::aBenchTestScene::sClassInfo, 10);
        // The stuck area's message reads "2 s", so 2000 is in milliseconds and keeps this case
        // short.
        rig.bench->mReadyTimeout = 2000;
        testing::internal::CaptureStderr();
        EXPECT_GT(rig.runUntilDone(), 0);
        // The captured stderr is only swallowed here; the log carries what is checked.
        testing::internal::GetCapturedStderr();
        const std::string log = rig.pluginLog();
        // The failure record sits directly between the two 6 commands, so the failed run still
        // leads to the next question.
        EXPECT_TRUE(contains(log, std::string("command 6\n") + c.failure + "command 6\n")) << log;
        // Only "fine" produces an AvgFPS result.
        EXPECT_EQ(countOf(log, "result AvgFPS"), 1u) << "the next run still happens: " << log;
        EXPECT_TRUE(rig.main->isExiting());
    }
}

// The null_records plug-in asks for a run without a name. The request is refused with a message,
// no setting changes, and the program ends in STATE_IDLE.
TEST(HarnessCommands, NullsFromThePluginAreRefusedNeverFollowed)
{
    BenchRig rig;
    rig.start(pluginPath("null_records").c_str());
    rig.bench->addBenchmark("alpha", &benchtest::aBenchTestScene::sClassInfo, 10);
    // Lighting is remembered so the test can show that no null setting record was applied.
    const s32 lighting = rig.settings.owner.lighting;
    testing::internal::CaptureStderr();
    rig.frame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "ERROR: Plugin asked for a run without a benchmark name.\n");
    EXPECT_EQ(rig.settings.owner.lighting, lighting);
    EXPECT_TRUE(rig.main->isExiting());
    EXPECT_EQ(rig.bench->mBenchmarkState, u32(sBenchmark::STATE_IDLE));
}

// Verdicts 0 to 255 pass through as the exit status, and anything outside that range becomes 1.
// The verdict is asked for only after command 0.
TEST(HarnessCommands, ThePluginsVerdictIsTheProgramsExitStatus)
{
    struct Case {
        const char* plugin;
        const char* script;
        int verdict; // the plug-in's answer
        int status;
    } cases[] = {
        {"good", "exit:0 5 0", 0, 0},
        {"good", "exit:3 5 0", 3, 3},
        {"good", "exit:256 5 0", 256, 1}, // the shell would read 0
        {"good", "exit:-2 5 0", -2, 1},
        {"null_records", "", 0, 0}, // no verdict export: the end is no failure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + " " + c.script);
        BenchRig rig;
        rig.start((pluginPath(c.plugin) + ";" + c.script).c_str());
        testing::internal::CaptureStderr();
        // GE allows a run that is already exiting at the first check, where runUntilDone returns
        // 0. The -1 of an exhausted limit still fails.
        EXPECT_GE(rig.runUntilDone(), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(rig.main->isExiting());
        EXPECT_EQ(rig.main->exitStatus(), c.status);
        if (std::string(c.plugin) == "good") {
            // The verdict is requested right after command 0 has ended the session.
            EXPECT_TRUE(contains(rig.pluginLog(), "command 0\nverdict " + std::to_string(c.verdict) + "\n"))
                << "asked once the plug-in has ended the session: " << rig.pluginLog();
        }
    }
}

// The stuck plug-in repeats one code forever. The frame must give up after 1024 commands, detach,
// exit with status 1 and go idle.
TEST(HarnessCommands, APluginThatNeverLetsGoEndsTheProgramWithAFailure)
{
    // Unknown codes and the settings commands all ask again within the frame.
    for (const char* code : {"99", "2", "3", "4", "5"}) {
        SCOPED_TRACE(code);
        BenchRig rig;
        rig.start((pluginPath("stuck") + ";" + code).c_str());
        rig.bench->addBenchmark("alpha", &benchtest::aBenchTestScene::sClassInfo, 10);
        testing::internal::CaptureStderr();
        // If this call returns at all, the loop of commands within one frame is bounded.
        rig.frame(); // returns at all
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(contains(err, "ERROR: The harness plug-in gave 1024 commands")) << err;
        EXPECT_TRUE(rig.main->isExiting());
        EXPECT_EQ(rig.main->exitStatus(), 1);
        EXPECT_FALSE(rig.bench->harness().attached());
        EXPECT_EQ(rig.bench->mBenchmarkState, u32(sBenchmark::STATE_IDLE));
    }
}

// A run whose area is left, or whose scene ends, before its length is up sends a failure. It keeps
// the earlier result and restores pause and rate, and the second run of alpha then measures
// normally.
TEST(HarnessCommands, ARunMeasuresOnlyItsOwnScene)
{
    enum Sabotage { LEAVE, END };
    struct Case {
        const char* name;
        u32 state;      // when: in this state, after this many of its frames
        u32 frames;
        Sabotage what;
        const char* failure;
    } cases[] = {
        {"the area is left while measuring", sBenchmark::STATE_MEASURING, 10, LEAVE,
         "The benchmark's area was left after 10 of 30 frames; the run has no result."},
        {"the scene ends while measuring", sBenchmark::STATE_MEASURING, 10, END,
         "The benchmark's scene ended after 10 of 30 frames; the run has no result."},
        {"the area is left in the warm-up", sBenchmark::STATE_WARM_UP, 5, LEAVE,
         "The benchmark's area was left before the measuring began; the run has no result."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BenchRig rig;
        rig.start((pluginPath("good") + ";6:alpha 6:alpha 0").c_str());
        rig.bench->addBenchmark("alpha", &benchtest::aBenchTestScene::sClassInfo, 30);
        // A value planted as an earlier result proves that a lost run does not overwrite it.
        rig.bench->mBenchmarks[0].mAvgFPS = 12.5f; // an earlier run's result
        testing::internal::CaptureStderr();
        bool sabotaged = false, checked = false;
        // The loop is capped at 400 frames so a harness that never exits cannot hang the test.
        for (int i = 0; i < 400 && !rig.main->isExiting(); ++i) {
            rig.frame();
            // The first frame back in STATE_HARNESS after the sabotage is where the restored state
            // is checked, and it is checked once.
            if (sabotaged && !checked && rig.bench->mBenchmarkState == sBenchmark::STATE_HARNESS) {
                checked = true;
                EXPECT_FLOAT_EQ(rig.bench->benchmark(0).mAvgFPS, 12.5f) << "no result from a lost scene";
                EXPECT_FALSE(rig.main->mPause);
                EXPECT_EQ(rig.main->mMaxFps, 60.0f) << "the main system has its own rate back";
            }
            // The sabotage happens once, on the frame where the run reaches the case's state and
            // frame count.
            if (sabotaged || rig.bench->mBenchmarkState != c.state || rig.bench->mFrameCount != c.frames)
                continue;
            sabotaged = true;
            if (c.what == LEAVE) // no area of the tree: the stack empties
                rig.areas->requestJump(&sMain::sClassInfo);
            else
                static_cast<benchtest::aBenchTestScene*>(rig.areas->currentArea())->mEnded = true;
        }
        // Failures are reported both on stderr, with an "sBenchmark: " prefix, and to the plug-in.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(checked);
        EXPECT_TRUE(contains(err, std::string("sBenchmark: ") + c.failure)) << err;
        const std::string log = rig.pluginLog();
        EXPECT_TRUE(contains(log, std::string("result Failed 4 ") + c.failure + "\n")) << log;
        EXPECT_EQ(countOf(log, "result AvgFPS"), 1u) << "only the second run has a result: " << log;
        // Frames are sent only while measuring. Losing the run at measured frame 10 gives 10 + 30
        // frame records, and losing it in the warm-up gives only the second run's 30.
        EXPECT_EQ(countOf(log, "frame "), c.state == sBenchmark::STATE_MEASURING ? 10u + 30u : 30u) << log;
        // The second run's result replaces the planted 12.5.
        EXPECT_NEAR(rig.bench->benchmark(0).mAvgFPS, 30.0f, 0.1f);
    }
}

// Command 1 detaches without ending the program. The benchmark system turns its harness flag off
// and goes idle after two commands.
TEST(HarnessCommands, DetachingLeavesTheProgramRunningInteractively)
{
    BenchRig rig;
    rig.start((pluginPath("good") + ";5 1").c_str());
    rig.frame();
    rig.frame();
    EXPECT_FALSE(rig.main->isExiting());
    EXPECT_FALSE(rig.bench->mSASHEnable);
    EXPECT_EQ(rig.bench->mBenchmarkState, u32(sBenchmark::STATE_IDLE));
    EXPECT_EQ(countOf(rig.pluginLog(), "command "), 2u);
}

// The project's own harness plug-in runs alpha twice with Lighting at LOW, prints a two-run
// average and writes a JSON file per run, each naming its frame-time CSV and SVG.
TEST(HarnessCommands, OurPluginWritesTheResultFilesOfEachRun)
{
    TestTempFolder out;
    BenchRig rig;
    testing::internal::CaptureStdout();
    rig.start((std::string(QT_HARNESS_PLUGIN) + ";run=alpha; repeat=2; set Lighting=LOW; out=" + out.path()).c_str());
    rig.bench->addBenchmark("alpha", &benchtest::aBenchTestScene::sClassInfo, 30);
    EXPECT_GT(rig.runUntilDone(), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rig.main->isExiting());
    EXPECT_TRUE(contains(printed, "AvgFPS over 2 runs")) << printed;
    // "set Lighting=LOW" in the configuration was applied: LOW is 0.
    EXPECT_EQ(rig.settings.owner.lighting, 0);

    std::vector<std::filesystem::path> json;
    for (const auto& entry : std::filesystem::directory_iterator(out.path()))
        if (entry.path().extension() == ".json")
            json.push_back(entry.path());
    // The files are sorted by name, and the one read is the one that sorts second, which must
    // carry the two-run average.
    std::sort(json.begin(), json.end());
    ASSERT_EQ(json.size(), 2u);
    std::ifstream file(json[1]);
    const nlohmann::json last = nlohmann::json::parse(file);
    EXPECT_EQ(last["benchmark"], "alpha");
    EXPECT_EQ(last["settings"]["Lighting"], "LOW");
    EXPECT_EQ(last["frames"], 30);
    EXPECT_NEAR(last["avg_fps"].get<double>(), 30.0, 0.1);
    EXPECT_EQ(last["avg_fps_over_runs"]["runs"], 2);
    // The CSV and SVG names in the JSON are relative to the output folder.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(out.path()) / last["frame_times_csv"].get<std::string>()));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(out.path()) / last["frame_times_svg"].get<std::string>()));
}

// ---- runs without a harness ---------------------------------------------------------------

struct Measurement : ::testing::Test {
    // A rig started without harness text, with two 30-frame benchmarks registered at indices 0 and
    // 1.
    BenchRig rig;
    void SetUp() override
    {
        rig.start();
        rig.bench->addBenchmark("alpha", &benchtest::aBenchTestScene::sClassInfo, 30);
        rig.bench->addBenchmark("beta", &benchtest::aBenchTestScene::sClassInfo, 30);
    }
    // From the start to the first measured frame.
    void reachMeasuring(s32 index)
    {
        // select() starts the run, then up to 100 frames reach STATE_MEASURING. A failed ASSERT
        // here returns only from this helper, not from the test.
        rig.bench->select(index);
        for (int i = 0; i < 100 && rig.bench->mBenchmarkState != sBenchmark::STATE_MEASURING; ++i)
            rig.frame();
        ASSERT_EQ(rig.bench->mBenchmarkState, u32(sBenchmark::STATE_MEASURING));
    }
};

// Three frames lead from the selection to the warm-up: start, loading (where the jump happens) and
// ready. From then on the run turns frame waiting off, holds mMaxFps at kMaxRunFps and pauses the
// scene for the warm-up.
TEST_F(Measurement, TheSceneStandsStillForTheWarmUpThenRunsItsLength)
{
    rig.main->setFrameWait(true);
    rig.main->mMaxFps = 60.0f;
    testing::internal::CaptureStderr();
    rig.bench->select(0);
    rig.frame(); // start
    rig.frame(); // loading: the jump happens this frame
    rig.frame(); // ready
    EXPECT_EQ(rig.bench->mBenchmarkState, u32(sBenchmark::STATE_WARM_UP));
    EXPECT_FALSE(rig.main->frameWait());
    EXPECT_EQ(rig.main->mMaxFps, sBenchmark::kMaxRunFps);
    // The count includes the frame that leaves the warm-up, so 21 frames are counted and the scene
    // is paused on the first 20 of them.
    int warmUp = 0;
    while (rig.bench->mBenchmarkState == sBenchmark::STATE_WARM_UP && warmUp < 100) {
        rig.frame();
        ++warmUp;
        if (rig.bench->mBenchmarkState == sBenchmark::STATE_WARM_UP) {
            EXPECT_TRUE(rig.main->mPause);
        }
    }
    EXPECT_EQ(warmUp, 21);
    EXPECT_FALSE(rig.main->mPause);
    int measured = 0;
    while (rig.bench->mBenchmarkState == sBenchmark::STATE_MEASURING && measured < 100) {
        // At measured frame 10 the scene's own rate is set to 120, and the next frame must find
        // kMaxRunFps again, so the run reapplies it on every frame.
        if (measured == 10)
            rig.main->mMaxFps = 120.0f; // as a scene that sets its own pace
        rig.frame();
        ++measured;
        if (rig.bench->mBenchmarkState == sBenchmark::STATE_MEASURING) {
            EXPECT_EQ(rig.main->mMaxFps, sBenchmark::kMaxRunFps) << "the run stays uncapped";
        }
    }
    // Thirty measured frames, the benchmark's registered length.
    EXPECT_EQ(measured, 30);
    // One more frame turns the finished state into STATE_IDLE and restores the main system.
    rig.frame(); // finished
    EXPECT_EQ(rig.bench->mBenchmarkState, u32(sBenchmark::STATE_IDLE));
    EXPECT_NEAR(rig.bench->benchmark(0).mAvgFPS, 30.0f, 0.1f);
    // The main system is back in its own frame mode and rate, and starts afresh.
    EXPECT_TRUE(rig.main->frameWait());
    EXPECT_EQ(rig.main->mMaxFps, 60.0f);
    // A 1/30 s frame at mFps 30 is one frame of delta, so the run restarts the main system on a
    // nominal frame.
    EXPECT_EQ(rig.main->mDeltaTime, 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing is said without a harness";
}

// Each case sets the length of one measured frame and checks what it adds to mFrameTime: its
// length in 1/30 s frames times mGlobalSpeed, capped at 16, with more than 100 frames counted as
// 1. For example, 40/30 s is 40 frames, so it adds 16, while 5 s is 150 frames, so it adds 1.
TEST_F(Measurement, FrameTimesAddAsTheMainSystemClampsThem)
{
    struct Case {
        const char* name;
        f64 seconds;    // the measured frame's real length
        f32 speed;      // mGlobalSpeed
        f32 added;      // what it adds to mFrameTime
    } cases[] = {
        {"a nominal frame", 1.0 / 30.0, 1.0f, 1.0f},
        {"a hitch of 12 frames", 12.0 / 30.0, 1.0f, 12.0f},
        {"a slow frame is clamped to 16", 40.0 / 30.0, 1.0f, 16.0f},
        {"a stall of more than 100 frames counts as one", 5.0, 1.0f, 1.0f},
        {"twice the global speed", 1.0 / 30.0, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.main->mGlobalSpeed = c.speed;
        reachMeasuring(0);
        // One measured frame passes first, so the frame with the changed length falls wholly
        // inside the measuring.
        rig.frame();
        rig.frameSeconds = c.seconds;
        const f32 before = rig.bench->mFrameTime;
        rig.frame();
        // The nominal length is restored before the remaining frames of this case.
        rig.frameSeconds = BenchRig::kFrame;
        EXPECT_NEAR(rig.bench->mFrameTime - before, c.added, 0.01f);
        // Forcing STATE_FINISHED and stepping a frame returns the system to idle, so the next case
        // can select a run again.
        rig.bench->mBenchmarkState = sBenchmark::STATE_FINISHED;
        rig.frame();
        rig.main->mGlobalSpeed = 1.0f;
    }
}

// At mGlobalSpeed 2 each frame adds 2 to the measured time, so 30 frames' worth pass in 15 frames.
// The average is still 30 FPS because it follows the real 1/30 s per frame.
TEST_F(Measurement, TwiceTheGlobalSpeedHalvesTheRunButNotTheRate)
{
    rig.main->mGlobalSpeed = 2.0f;
    reachMeasuring(0);
    int frames = 0;
    while (rig.bench->mBenchmarkState == sBenchmark::STATE_MEASURING && frames < 100) {
        rig.frame();
        ++frames;
    }
    EXPECT_EQ(frames, 15);
    EXPECT_NEAR(rig.bench->benchmark(0).mAvgFPS, 30.0f, 0.1f) << "the machine still draws 30 frames a second";
}

// The menu lists a "Benchmark" heading, "All" and one entry per benchmark, with unnamed entries
// among them. Activating "All" sets mBenchmarkAll, starts the run, and each benchmark then gets a
// result.
TEST_F(Measurement, AllRunsEachInTurnAndTheMenuOffersThem)
{
    RkPropertyList list;
    rig.bench->addMenuProperties(list);
    std::vector<std::string> names;
    RkProperty* all = nullptr;
    for (RkProperty* p = list.first(); p; p = RkPropertyList::next(p)) {
        // A null property name is recorded as "" so unnamed entries keep their place in the list.
        names.push_back(p->name ? p->name : "");
        if (p->name && !std::strcmp(p->name, "All"))
            all = p;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Benchmark", "All", "", "", "alpha", "beta", ""}));
    ASSERT_NE(all, nullptr);
    all->activate();
    EXPECT_TRUE(rig.bench->mBenchmarkAll);
    EXPECT_EQ(rig.bench->mBenchmarkState, u32(sBenchmark::STATE_START));
    EXPECT_GT(rig.runUntilDone(), 0);
    EXPECT_GT(rig.bench->benchmark(0).mAvgFPS, 0.0f);
    EXPECT_GT(rig.bench->benchmark(1).mAvgFPS, 0.0f);
}

// addBenchmark returns the new index and falls back to the area's name or the class name. Once
// kMaxBenchmarks entries exist, it returns -1.
TEST_F(Measurement, RegistrationNamesAndLimits)
{
    EXPECT_EQ(rig.bench->addBenchmark(nullptr, &benchtest::aBenchTestScene::sClassInfo, 1), 2);
    EXPECT_STREQ(rig.bench->benchmark(2).mName, "BenchTestScene") << "the area tree's name";
    EXPECT_EQ(rig.bench->addBenchmark(nullptr, &sMain::sClassInfo, 1), 3);
    EXPECT_STREQ(rig.bench->benchmark(3).mName, "sMain") << "the class name of anything else";
    while (rig.bench->benchmarkCount() < sBenchmark::kMaxBenchmarks)
        rig.bench->addBenchmark("more", &benchtest::aBenchTestScene::sClassInfo, 1);
    EXPECT_EQ(rig.bench->addBenchmark("one too many", &benchtest::aBenchTestScene::sClassInfo, 1), -1);
}

} // namespace

// ---- the sample area of "bench1" and "bench2" ---------------------------------------------

TEST(BenchmarkScenes, TheSampleAreaPlaysTheTimelineNamedAfterTheRunningBenchmark)
{
    // bench2's timeline gets its own free-camera track. The run must play the timeline named after
    // the running benchmark and use the area's free camera in place of that track.
    flowtest::Flow flow;
    // bench2's timeline has a camera entry of its own, which the user's free camera replaces.
    std::string bench2 = flowtest::timelineSource(400, {});
    const std::string cameraTrack = "<classref type=\"SchedulerSourceTrack\" id=\"2\"><string name=\"mKind\" value=\"unit\"/>"
                                    "<string name=\"mName\" value=\"FreeCamera\"/><string name=\"mClass\" value=\"uFreeCamera\"/>"
                                    "<u32 name=\"mLine\" value=\"1\"/></classref>";
    // "count=\"1\">" is 10 characters. Replacing it puts the camera track before the existing
    // first track and raises the count to 2.
    bench2.replace(bench2.find("count=\"1\"><classref"), 10, "count=\"2\">" + cameraTrack);
    flow.sources.write("nativePC/bench2.sdl.xml", bench2);
    flow.start();
    // A standalone sBenchmark, stepped after each flow frame, stands in for the rig.
    sBenchmark bench;
    bench.addBenchmark("bench1", &aSample4::sClassInfo, 30);
    bench.addBenchmark("bench2", &aSample4::sClassInfo, 30);
    bench.select(1);
    // The timeline loads on the loader thread: frames wait for it in real time.
    for (int i = 0; i < 5000 && bench.mBenchmarkState != sBenchmark::STATE_MEASURING; ++i) {
        flow.frame();
        bench.move();
        if (bench.mBenchmarkState == sBenchmark::STATE_LOADING)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(bench.mBenchmarkState, u32(sBenchmark::STATE_MEASURING));
    ASSERT_TRUE(flow.top() && flow.top()->isKindOf(&aSample4::sClassInfo));
    const auto* timeline = rkCast<uScheduler>(flow.units->mMoveLine[0].first());
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(timeline->scheduler(), nullptr);
    // The scheduler's path is the benchmark's name, "bench2".
    EXPECT_STREQ(timeline->scheduler()->path(), "bench2");
    const auto* area = rkCast<aSample4>(flow.top());
    const s32 cameraTrackNo = timeline->findFreeCameraTrack();
    ASSERT_GE(cameraTrackNo, 0);
    ASSERT_NE(area->freeCamera(), nullptr);
    // The camera track's unit is the area's free camera itself.
    EXPECT_EQ(timeline->unitAt(u32(cameraTrackNo)), area->freeCamera());
    flow.frames(2); // a unit made before the camera was adopted leaves its line
    EXPECT_EQ(flow.units->mMoveLine[1].unitCount(), 1u) << "one camera, the user's";
    EXPECT_EQ(timeline->unitAt(u32(cameraTrackNo)), area->freeCamera());
    // Setting idle directly ends the run before the area is reached the second way.
    bench.mBenchmarkState = sBenchmark::STATE_IDLE;

    // Reached without a benchmark (the tools' area list), it is ready at once and plays nothing.
    flow.areas->requestJump(&aSample4::sClassInfo);
    flow.frames(3);
    ASSERT_TRUE(flow.top() && flow.top()->isKindOf(&aSample4::sClassInfo) && flow.top()->mInit);
    EXPECT_EQ(rkCast<uScheduler>(flow.units->mMoveLine[0].first()), nullptr);
}

// A demo run succeeds only when the demo lasts through all 300 measured frames. A timeline that
// ends early, or an Escape press, ends the scene and the run gets no result.
TEST(BenchmarkScenes, ARunOfTheDemoMeasuresTheDemoAndNothingAfterIt)
{
    struct Case {
        const char* name;
        u32 timelineLength;
        bool escape;         // pressed after 30 measured frames
        const char* failure; // null: the run has its result
    } cases[] = {
        {"the timeline outlasts the run", 600, false, nullptr},
        {"the timeline ends before the run's length", 120, false, "The benchmark's scene ended after "},
        {"the user stops the demo", 600, true, "The benchmark's scene ended after 30 of 300 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flowtest::Flow flow;
        // The demo area plays this timeline for the benchmark registered below. A length of 600
        // outlasts the run and 120 does not.
        flow.sources.write("nativePC/event/bench_demo.sdl.xml", flowtest::timelineSource(c.timelineLength, {}));
        flow.start();
        sBenchmark bench;
        bench.addBenchmark("bench demo", &aDemo::sClassInfo, 300);
        bench.select(0);
        testing::internal::CaptureStderr();
        bool pressed = false;
        // The loop is capped at 20000 passes and ends once the system is idle again.
        for (int i = 0; i < 20000 && bench.mBenchmarkState != sBenchmark::STATE_IDLE; ++i) {
            // Escape is pressed when the measured frame count reaches 30, which the expected "30
            // of 300" message reflects.
            if (c.escape && !pressed && bench.mBenchmarkState == sBenchmark::STATE_MEASURING && bench.mFrameCount == 30) {
                flow.pressKey(RK_VK_ESCAPE);
                pressed = true;
            }
            flow.frame();
            bench.move();
            if (bench.mBenchmarkState == sBenchmark::STATE_LOADING)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(bench.mBenchmarkState, u32(sBenchmark::STATE_IDLE));
        // A complete run is silent on stderr and averages 30 FPS.
        if (!c.failure) {
            EXPECT_EQ(err, "");
            EXPECT_NEAR(bench.benchmark(0).mAvgFPS, 30.0f, 0.1f);
            continue;
        }
        EXPECT_TRUE(contains(err, c.failure)) << err;
        EXPECT_TRUE(contains(err, "of 300 frames; the run has no result.")) << err;
        // A failed run leaves the average at its initial zero.
        EXPECT_EQ(bench.benchmark(0).mAvgFPS, 0.0f);
    }
}
