#pragma once
// For the tests of benchmark runs and the harness: the main, area and benchmark systems on a
// fake clock, a small settings catalogue, test areas, and the C plug-ins built for the tests
// (app/testdata/harness_plugins), whose calls the "good" one logs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/benchmark_system.h"
#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "foundation/settings_catalogue.h"
#include "platform/dynamic_library.h"
#include "scene/area_system.h"

namespace benchtest {

// An area that is ready at once (its scene ends when told), and one that never is.
class aBenchTestScene : public cArea {
    RK_CLASS(aBenchTestScene)
public:
    const char* getAreaName() const override { return "BenchTestScene"; }
    bool sceneEnded() const override { return mEnded; }
    bool mEnded = false;
};
class aBenchTestStuck : public cArea {
    RK_CLASS(aBenchTestStuck)
public:
    bool isReady() override { return false; }
};

inline std::string pluginPath(const char* name) { return std::string(QT_TEST_PLUGIN_DIR) + "/" + name + ".so"; }

// The settings the harness sees: one of each kind in GRAPHICS and DISPLAY, and one in SOUNDS
// it may set but is not told of.
struct TestSettings {
    struct Owner : RkObject {
        s32 lighting = 2;
        s32 level = 4;
        f32 gamma = 1.0f;
        bool vsync = false;
        s32 volume = 100;
        s32 flags = 0;
    } owner;
    RkSettingsCatalogue catalogue;

    TestSettings()
    {
        using Item = RkSettingsItem;
        static const Item::Value kLevels[] = {{"LOW", 0}, {"MEDIUM", 1}, {"HIGH", 2}, {nullptr, 0}};
        static const Item::Value kFlags[] = {{"A", 1}, {"B", 2}, {nullptr, 0}};
        catalogue.addItem(Item::member("Lighting", RK_PT_S32, &owner, &owner.lighting), Item::KIND_ENUM, Item::GROUP_GRAPHICS)
            ->setValues(kLevels);
        catalogue.addItem(Item::member("Level", RK_PT_S32, &owner, &owner.level), Item::KIND_INTEGER, Item::GROUP_DISPLAY)
            ->setRange(1, 10);
        catalogue.addItem(Item::member("Gamma", RK_PT_F32, &owner, &owner.gamma), Item::KIND_REAL, Item::GROUP_GRAPHICS)
            ->setRange(0.5f, 3.0f);
        catalogue.addItem(Item::member("VSYNC", RK_PT_BOOL, &owner, &owner.vsync), Item::KIND_SWITCH, Item::GROUP_DISPLAY);
        catalogue.addItem(Item::member("Volume", RK_PT_S32, &owner, &owner.volume), Item::KIND_INTEGER, Item::GROUP_SOUNDS)
            ->setRange(0, 127);
        catalogue.addItem(Item::member("Flags", RK_PT_S32, &owner, &owner.flags), Item::KIND_FLAGS, Item::GROUP_GRAPHICS)
            ->setValues(kFlags);
        RkSettingsCatalogue::install(&catalogue);
    }
    ~TestSettings() { RkSettingsCatalogue::install(nullptr); }
};

struct BenchRig {
    static constexpr f64 kFrame = 1.0 / 30.0;
    FakeFrameClock clock;
    std::unique_ptr<sMain> main;
    std::unique_ptr<sArea> areas;
    std::unique_ptr<sBenchmark> bench;
    TestSettings settings;
    platform::DynamicLibrary logSource; // keeps the good plug-in's log readable after the program lets go
    f64 frameSeconds = kFrame;

    // `harnessText` null: no "-sash".
    void start(const char* harnessText = nullptr)
    {
        clock.advancePerRead = 0; // frames of exactly `frameSeconds`
        main = std::make_unique<sMain>(&clock);
        main->mJobThreadNum = 1;
        main->mFps = 30.0f;
        main->mMaxFps = 60.0f;
        main->frameStep();
        areas = std::make_unique<sArea>();
        sBenchmark::setHarnessText(harnessText);
        bench = std::make_unique<sBenchmark>();
        sBenchmark::setHarnessText(nullptr);
        std::string error;
        if (bench->harness().attached() && bench->harness().libraryPath() == pluginPath("good"))
            logSource.open(pluginPath("good"), &error);
    }
    ~BenchRig()
    {
        bench.reset();
        if (areas)
            areas->cleanup();
        areas.reset();
        main.reset();
    }
    void frame()
    {
        clock.advanceSeconds(frameSeconds);
        main->frameStep();
        areas->move();
        bench->move();
    }
    // Frames until the program is told to end or the benchmark system is idle (at most `limit`).
    int runUntilDone(int limit = 10000)
    {
        for (int i = 0; i < limit; ++i) {
            if (main->isExiting() || bench->mBenchmarkState == sBenchmark::STATE_IDLE)
                return i;
            frame();
        }
        return -1;
    }
    // What the good plug-in logged.
    std::string pluginLog() const
    {
        auto log = reinterpret_cast<const char* (*)()>(logSource.symbol("test_plugin_log"));
        return log ? log() : std::string("(no log)");
    }
};

} // namespace benchtest
