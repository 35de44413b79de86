// The flow from the title to the menus, the demo and back, driven frame by frame on a fake
// clock: each transition, the demo's steps, its aborts, looping, the timeline kept to real
// time and the music sections.
#include <gtest/gtest.h>

#include <vector>

#include "app/config_menu.h"
#include "app/demo_area.h"
#include "app/demo_flow_testing.h"
#include "app/demo_menu.h"
#include "app/fade_unit.h"
#include "app/menu_areas.h"
#include "app/start_menu.h"
#include "input/virtual_keys.h"
#include "scene/scheduler_unit.h"
#include "sound/sound_voice.h"

namespace {

using flowtest::Flow;

constexpr u32 kDemoLength = 180; // frames of the test demo
const std::vector<u32> kMarkers = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170};

struct DemoFlow : ::testing::Test {
    Flow flow;
    void SetUp() override
    {
        flow.sources.write("nativePC/event/bench_demo.sdl.xml", flowtest::timelineSource(kDemoLength, kMarkers));
        flow.start();
        flow.areas->requestJump(&aTitle::sClassInfo);
    }
    aDemo* demo() const { return rkCast<aDemo>(flow.top()); }
    // From the start-up to the start menu, then choice `choice`.
    void choose(u32 choice)
    {
        ASSERT_GE(flow.runUntil<aStartMenu>(), 0);
        flow.frames(2);
        for (u32 i = 0; i < choice; ++i) {
            flow.pressKey(RK_VK_DOWN);
            flow.frame();
        }
        flow.pressKey(RK_VK_RETURN);
        flow.frame();
    }
    // Into the demo's step `step` (on a fresh demo area).
    void reachStep(u32 step)
    {
        choose(0);
        ASSERT_GE(flow.runUntil<aDemo>(), 0);
        for (int i = 0; i < 4000 && demo()->mRno != step; ++i)
            flow.frame();
        ASSERT_EQ(demo()->mRno, step);
    }
};

TEST_F(DemoFlow, TheTitleEndsInTheStartMenuAndEachChoiceLeadsOn)
{
    EXPECT_GE(flow.runUntil<aTitle>(), 0);
    EXPECT_GE(flow.runUntil<aStartMenu>(), 0);
    EXPECT_TRUE(aGame::current()) << "the resident area stays under the menus";

    struct Case {
        u32 choice;
        const RkClassInfo* next; // null: the program ends
        int fadeFrames;          // the fade-out before it, in nominal frames
    } cases[] = {{0, &aDemo::sClassInfo, 45}, {1, &aConfigMenu::sClassInfo, 2}, {2, nullptr, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        flow.areas->requestJump(&aStartMenu::sClassInfo);
        choose(c.choice);
        if (!c.next) {
            flow.frames(u32(c.fadeFrames) + 3);
            EXPECT_TRUE(flow.main->isExiting());
            continue;
        }
        // The jump waits for the fade: 1.5 s for the demo, 0.05 s for the configuration.
        int frames = 0;
        while (frames < 200 && !flow.top()->isKindOf(c.next)) {
            flow.frame();
            ++frames;
        }
        EXPECT_TRUE(flow.top()->isKindOf(c.next)) << flow.topName();
        EXPECT_NEAR(frames, c.fadeFrames, 3);
    }
}

TEST_F(DemoFlow, TheConfigurationMenuReturnsWithOrWithoutApplying)
{
    struct Case {
        const char* name;
        std::vector<u8> keys; // after the fade-in, from row 0
        bool loopAfter;
    } cases[] = {
        {"escape keeps the settings", {RK_VK_DOWN, RK_VK_DOWN, RK_VK_DOWN, RK_VK_LEFT, RK_VK_ESCAPE}, true},
        {"return applies them", {RK_VK_DOWN, RK_VK_DOWN, RK_VK_DOWN, RK_VK_LEFT, RK_VK_DOWN, RK_VK_DOWN, RK_VK_RETURN}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flow.game->mDemoLoop = true;
        flow.areas->requestJump(&aStartMenu::sClassInfo);
        choose(1);
        ASSERT_GE(flow.runUntil<aConfigMenu>(), 0);
        flow.frames(4);
        for (u8 key : c.keys) {
            flow.pressKey(key);
            flow.frame();
        }
        EXPECT_GE(flow.runUntil<aStartMenu>(40), 0) << flow.topName();
        EXPECT_EQ(flow.game->mDemoLoop, c.loopAfter);
    }
}

// Commands the demo's music sends, when it is given a table.
std::vector<std::pair<u8, s32>> gMusic;
bool recordMusic(const SoundCommand& c)
{
    gMusic.push_back({c.command, c.requestNo});
    return true;
}

TEST_F(DemoFlow, TheDemoPlaysItsSectionsShowsTheScoreAndLoops)
{
    flow.game->mDemoLoop = true;
    reachStep(aDemo::STEP_LEAD_IN);
    int table = 0;
    gMusic.clear();
    demo()->music().setTable(reinterpret_cast<cResource*>(&table), recordMusic);
    uDemoMenu* menu = demo()->demoMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->counting());

    for (int i = 0; i < 4000 && demo()->mRno != aDemo::STEP_RESULT; ++i)
        flow.frame();
    ASSERT_EQ(demo()->mRno, aDemo::STEP_RESULT);
    EXPECT_EQ(menu->mMode, 1u);
    EXPECT_FALSE(menu->counting());
    EXPECT_NE(demo()->resultImage(), nullptr);
    // One part at a time: each section's part stops before the next starts.
    const std::vector<std::pair<u8, s32>> sections = {
        {SoundCommand::PLAY, 0}, {SoundCommand::STOP, 0}, {SoundCommand::PLAY, 2}, {SoundCommand::STOP, 2},
        {SoundCommand::PLAY, 4}, {SoundCommand::STOP, 4}, {SoundCommand::PLAY, 6}};
    EXPECT_EQ(gMusic, sections);
    const s32 firstScore = demo_score::points(menu->score());
    EXPECT_GT(firstScore, 0);

    // 30 s of result, then the same area plays again from the lead-in.
    for (int i = 0; i < 1200 && demo()->mRno != aDemo::STEP_LEAD_IN; ++i)
        flow.frame();
    ASSERT_TRUE(demo()) << flow.topName();
    EXPECT_EQ(demo()->mRno, aDemo::STEP_LEAD_IN);
    EXPECT_EQ(demo()->resultImage(), nullptr);
    EXPECT_EQ(menu->mMode, 0u);
    ASSERT_EQ(menu->history().count(), 1u);
    EXPECT_EQ(menu->history().at(0), firstScore);
    gMusic.clear();
    for (int i = 0; i < 100 && demo()->mRno == aDemo::STEP_LEAD_IN; ++i)
        flow.frame();
    EXPECT_EQ(gMusic, (std::vector<std::pair<u8, s32>>{{SoundCommand::STOP, 6}, {SoundCommand::PLAY, 0}}))
        << "the last section stops before the demo starts again";
}

TEST_F(DemoFlow, WithoutLoopTheResultReturnsToTheStartMenu)
{
    flow.game->mDemoLoop = false;
    reachStep(aDemo::STEP_RESULT);
    EXPECT_GE(flow.runUntil<aStartMenu>(1200), 850);
}

TEST_F(DemoFlow, EachAbortInEachStepReturnsToTheStartMenu)
{
    struct Cause {
        const char* name;
        void (*apply)(Flow&);
    } causes[] = {
        {"escape", [](Flow& f) { f.pressKey(RK_VK_ESCAPE); }},
        {"right click", [](Flow& f) { f.pressButton(1); }},
        {"locked session", [](Flow& f) { f.game->setLocked(true); }},
    };
    for (u32 step : {u32(aDemo::STEP_LEAD_IN), u32(aDemo::STEP_PLAY), u32(aDemo::STEP_RESULT)}) {
        for (const Cause& cause : causes) {
            SCOPED_TRACE(std::string(cause.name) + " in step " + std::to_string(step));
            flow.game->mDemoLoop = true;
            flow.game->setLocked(false);
            flow.areas->requestJump(&aStartMenu::sClassInfo);
            reachStep(step);
            cause.apply(flow);
            flow.frame();
            flow.game->setLocked(false);
            EXPECT_TRUE(demo()->aborted());
            EXPECT_FALSE(demo()->loops());
            bool resultShown = false;
            for (int i = 0; i < 200 && demo(); ++i) {
                resultShown = resultShown || demo()->resultImage();
                flow.frame();
            }
            EXPECT_GE(flow.runUntil<aStartMenu>(10), 0);
            if (step != aDemo::STEP_RESULT) {
                EXPECT_FALSE(resultShown) << "no result after an aborted run";
            }
        }
    }
}

TEST_F(DemoFlow, TheTimelineKeepsToRealTimeWhenFramesComeLate)
{
    reachStep(aDemo::STEP_PLAY);
    uScheduler* timeline = demo()->timeline();
    ASSERT_NE(timeline, nullptr);
    flow.frames(10);
    // One frame that took 2 s: the timeline jumps ahead by the 60 frames instead of lagging
    // (the clock's catch-up in the frames after may carry it ahead; it never falls behind).
    const f32 before = timeline->frame();
    flow.frameSeconds = 2.0;
    flow.frame();
    EXPECT_GT(demo()->mDiffTime, 30.0f) << "the lag before the jump";
    EXPECT_GE(timeline->frame(), before + 59.0f);
    EXPECT_LE(timeline->frame(), before + 62.0f);
}

} // namespace
