/*
 * Tests sSkeletonMain by routing its trace hook into a log of "step className" lines. The tests
 * check the order of creation, one frame's calls, cleanup and deletion, the singletons and heaps
 * set up and torn down, the start-up jump to the title, jobs spread over two job threads, and a
 * start-up scene file that either overrides published members or is ignored when damaged.
 */
#include "app/skeleton_main.h"

#include <gtest/gtest.h>

#include <random>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/menu_areas.h"
#include "foundation/fake_frame_clock.h"
#include "foundation/allocator.h"
#include "foundation/memory_stream.h"

namespace {

// Shared by the hook and the tests; each test clears it before the part it checks.
std::vector<std::string> gLog;

void record(const char* step, const cSystem* system)
{
    // A null system is logged as "(none)".
    gLog.push_back(std::string(step) + " " + (system ? system->className() : "(none)"));
}

// Names of the systems logged for one step, in order: with step "move", the line "move sUnit"
// gives "sUnit", while "move2 sUnit" is skipped because the prefix carries the trailing space.
std::vector<std::string> stepsOf(const char* step)
{
    std::vector<std::string> out;
    std::string prefix = std::string(step) + " ";
    // rfind from position 0 can only match at the start, so this is a prefix test.
    for (const std::string& line : gLog)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

// Installs the hook for each test and removes it afterwards, so no other test logs into gLog.
struct SkeletonMain : ::testing::Test {
    SkeletonMain()
    {
        gLog.clear();
        sSkeletonMain::sTrace = &record;
    }
    ~SkeletonMain() override { sSkeletonMain::sTrace = nullptr; }
};

TEST_F(SkeletonMain, CreatesRunsAndDeletesSystemsInOrder)
{
    FakeFrameClock clock;
    // Made on the heap so the deletion can be logged and checked at a chosen point.
    auto* main = new sSkeletonMain(&clock);
    ASSERT_TRUE(main->isComplete());
    EXPECT_EQ(sMain::sInstance, main);
    EXPECT_EQ(sSkeletonMain::sInstance, main);
    EXPECT_EQ(sRender::sInstance, main->mpRender);
    EXPECT_EQ(main->mFps, 30.0f);
    EXPECT_EQ(main->mMaxFps, 10000.0f);
    EXPECT_EQ(main->mpGpuParticle->capacity(), 8192u);
    EXPECT_EQ(main->mpBenchmark->benchmarkCount(), 4u);
    EXPECT_STREQ(main->mpBenchmark->benchmark(2).mName, "aTitle");
    EXPECT_EQ(main->mpBenchmark->benchmark(2).mpAreaClass, RkClassInfo::findClassByName("aTitle"));
    EXPECT_STREQ(main->mpBenchmark->benchmark(3).mName, "bench demo");
    EXPECT_EQ(main->mpBenchmark->benchmark(3).mMeasureFrame, 7320u);
    // A heap never owns a null pointer, while the unit system itself comes from the System heap.
    EXPECT_TRUE(RkAllocator::findByName("Unit")->owns(nullptr) == false);
    EXPECT_TRUE(RkAllocator::findByName("System")->owns(main->mpUnit));

    // Creation follows the constructor's create calls exactly.
    EXPECT_EQ(stepsOf("create"),
              (std::vector<std::string>{"sResource", "sUnit", "sRender", "sCamera", "sShader", "sSkeletonTool", "sPad",
                                        "sMouse", "sKeyboard", "sPrim", "sEffect", "sEffectVFR", "sCollision",
                                        "sPathFinding", "sLight", "sCapture", "sArea", "sGpuParticle", "sSoundN",
                                        "sVibration", "sBenchmark", "sFont", "sGame"}));

    // Cleared so the log holds a single frame.
    gLog.clear();
    main->move();
    EXPECT_EQ(gLog, (std::vector<std::string>{
                        "framePrepare sEffect", "framePrepare sEffectVFR", "frameStart sPrim",
                        "frameStart sCollision", "frameStart sGpuParticle", "beginFrame sRender", "move sGame",
                        "move sArea", "move sVibration", "move sPad", "move sKeyboard", "move sMouse", "move sShader",
                        "move sUnit", "move sCollision", "move sPathFinding", "move2 sUnit", "move2 sCollision",
                        "move sEffect", "move sEffectVFR", "move sGpuParticle", "move sFont", "move sCamera",
                        "move sSoundN", "move sBenchmark", "move sSkeletonTool", "move sRender", "frameEnd sGpuParticle",
                        "endFrame sRender", "move sCapture"}));

    gLog.clear();
    main->cleanup();
    EXPECT_EQ(stepsOf("cleanup"),
              (std::vector<std::string>{"sGpuParticle", "sGame", "sArea", "sCapture", "sRender", "sUnit",
                                        "sSkeletonTool", "sCamera", "sPad", "sMouse", "sKeyboard", "sPrim", "sEffect",
                                        "sEffectVFR", "sCollision", "sPathFinding", "sResource", "sLight", "sShader",
                                        "sSoundN", "sVibration", "sBenchmark", "sFont"}));

    gLog.clear();
    delete main;
    // Render cleanup is the destructor's first traced step, before any deletion.
    EXPECT_EQ(gLog.front(), "cleanup sRender");
    EXPECT_EQ(stepsOf("delete"),
              (std::vector<std::string>{"sBenchmark", "sVibration", "sGame", "sArea", "sCapture", "sCollision",
                                        "sPathFinding", "sPrim", "sPad", "sMouse", "sKeyboard", "sCamera",
                                        "sSkeletonTool", "sUnit", "sFont", "sEffect", "sEffectVFR", "sSoundN", "sLight",
                                        "sGpuParticle", "sShader", "sRender", "sResource"}));
    EXPECT_EQ(sMain::sInstance, nullptr);
    EXPECT_EQ(sRender::sInstance, nullptr);
    // Every category heap is gone once the main is deleted.
    for (const char* name : {"Global", "Temp", "Resource", "Material", "System", "Unit", "Area", "Array/String", "Sound"})
        EXPECT_EQ(RkAllocator::findByName(name), nullptr) << name << " was not deleted";
}

TEST_F(SkeletonMain, StartUpJumpsToTheTitleOnTheResidentArea)
{
    FakeFrameClock clock;
    sSkeletonMain main(&clock);
    // The constructor only queues the jump to the title.
    EXPECT_EQ(main.mpArea->pendingJump(), &aTitle::sClassInfo);
    main.move();
    // After one move the game area sits below the title area.
    ASSERT_EQ(main.mpArea->mAreaPt, 2u);
    EXPECT_TRUE(main.mpArea->mpArea[0]->isKindOf(&aGame::sClassInfo));
    EXPECT_TRUE(main.mpArea->mpArea[1]->isKindOf(&aTitle::sClassInfo));
    EXPECT_EQ(sArea::sInstance, main.mpArea);
    EXPECT_EQ(sUnit::sInstance, main.mpUnit);
}

TEST_F(SkeletonMain, RunsFramesWithTheJobThreads)
{
    FakeFrameClock clock;
    sSkeletonMain main(&clock);
    main.mJobThreadNum = 2;
    main.mStaticJobScheduling = true; // job i runs on job thread i mod 2
    // Each job notes the job thread it ran on: a dispatch that ran everything on the main
    // thread would count the same and prove nothing.
    struct Ran {
        sSkeletonMain* main;
        std::atomic<u32> onThread[2];
    } ran{&main, {}};
    // Five frames of ten jobs, alternating over two job threads under static scheduling, give 25
    // jobs to each thread.
    for (int frame = 0; frame < 5; ++frame) {
        clock.advanceSeconds(1.0 / 30);
        main.move();
        for (int i = 0; i < 10; ++i)
            main.addJob(
                [](void* a) {
                    auto* r = static_cast<Ran*>(a);
                    const int index = r->main->currentJobThreadIndex();
                    // Indices other than the two job threads are not counted.
                    if (index == 0 || index == 1)
                        ++r->onThread[index];
                },
                &ran);
        main.dispatchJobs(0);
    }
    ASSERT_EQ(main.activeJobThreads(), 2u);
    EXPECT_EQ(ran.onThread[0].load(), 25u);
    EXPECT_EQ(ran.onThread[1].load(), 25u);
    // A 1/30 s clock step at 30 fps comes out as a delta near one frame.
    EXPECT_NEAR(main.mDeltaTime, 1.0f, 0.05f);
}

} // namespace

namespace {

// Runs the body with the working directory inside a fresh folder, as the program runs inside
// its data root.
struct InDataRoot {
    // The working directory to restore, taken before the constructor body moves into the new root.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path root;
    InDataRoot()
    {
        static int serial = 0;
        // A random number plus a per-process serial keeps roots apart between runs and between
        // instances.
        root = std::filesystem::temp_directory_path() /
               ("qvt-root-" + std::to_string(std::random_device{}()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(root / "resource");
        std::filesystem::current_path(root);
    }
    // Restores the working directory, then deletes the root and everything in it.
    ~InDataRoot()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    void write(const std::string& name, const std::string& text)
    {
        // Writes the file under the root's resource folder, replacing any earlier one of that
        // name.
        std::ofstream(root / "resource" / name, std::ios::binary) << text;
    }
};

TEST_F(SkeletonMain, StartupSceneOverridesPublishedMembers)
{
    FakeFrameClock clock;
    std::string scene;
    {
        sSkeletonMain main(&clock);
        // Two non-default published values to carry through a saved scene.
        main.mGlobalSpeed = 0.5f;
        main.mDeltaTimeLimite = 8.0f;
        RkMemoryStream out;
        ASSERT_TRUE(main.saveScene(out));
        scene.assign(reinterpret_cast<const char*>(out.data()), out.getSize());
    }
    // The saved text names the main's type and refers to each system by member name.
    EXPECT_NE(scene.find("<class name=\"Loomwork Scene 1.0\" type=\"sSkeletonMain\" id=\"0\">"), std::string::npos);
    EXPECT_NE(scene.find("<classref name=\"mpGame\" type=\"sGame\""), std::string::npos);

    InDataRoot root;
    root.write("romstartup.lww", scene);
    gLog.clear();
    // This main finds the file in its data root and applies it while being constructed.
    sSkeletonMain main(&clock);
    EXPECT_EQ(main.mGlobalSpeed, 0.5f);
    EXPECT_EQ(main.mDeltaTimeLimite, 8.0f);
    EXPECT_EQ(main.mFps, 30.0f);
    // 23 is one cleanup for each system the main owns.
    EXPECT_EQ(stepsOf("cleanup").size(), 23u); // the systems were emptied before the file applied
}

TEST_F(SkeletonMain, DamagedStartupSceneIsIgnored)
{
    FakeFrameClock clock;
    InDataRoot root;
    // A scene whose mpRender reference names an sUnit.
    root.write("romstartup.lww",
               "<class name=\"Loomwork Scene 1.0\" type=\"sSkeletonMain\" id=\"0\"><f32 name=\"mGlobalSpeed\" "
               "value=\"2\"/><classref name=\"mpRender\" type=\"sUnit\" id=\"1\"/></class>");
    sSkeletonMain main(&clock);
    EXPECT_TRUE(main.isComplete());
    // The render and unit members still match their singletons after the damaged file.
    EXPECT_EQ(main.mpRender, sRender::sInstance);
    EXPECT_NE(sUnit::sInstance, nullptr);
    EXPECT_EQ(sUnit::sInstance, main.mpUnit);
}

} // namespace
