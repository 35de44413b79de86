// 200 skinned characters animating, frame by frame, on the null device: their motions (two slots,
// some blending, walks restarted so they blend in), the leg solvers on tilted ground and the
// waist, the joint matrices, and the recording of their drawing with the skinning matrices
// written into the joint matrix pool. Serially (one move line walked on the main thread, one
// recorder), and on the job threads (the line's units as jobs, a recorder a thread). Also the
// two halves alone: the move line, and the recording. Reported per frame and per character.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_ratios.h"
#include "foundation/categories.h"
#include "foundation/main_system.h"
#include "foundation/math_quaternion.h"
#include "model/hemisphere_light.h"
#include "model/infinite_light.h"
#include "model/light_system.h"
#include "model/model_unit.h"
#include "model/motion_resources.h"
#include "model/motion_slot.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/null/null_device.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "resource/resource_system.h"
#include "scene/unit_system.h"

namespace {

constexpr u32 kCharacters = 200;
constexpr u32 kLine = 2;
constexpr const char* kCast[] = {"model\\cast\\singer", "model\\cast\\guitarist", "model\\cast\\drummer"};
constexpr s16 kWalk = 1, kRun = 2;

struct Crowd {
    sMain* main = nullptr;
    sRender* render = nullptr;
    std::unique_ptr<sResource> resources;
    std::unique_ptr<sShader> shaders;
    sUnit* units = nullptr;
    sCamera* cameras = nullptr;
    sLight* lights = nullptr;
    std::vector<uModel*> characters;
    u32 frame = 0;

    Crowd()
    {
        rkCreateCategories(); // units come from the "Unit" heap, as in the program
        main = new sMain();
        sRender::setDriverFactory([](std::string*) -> std::unique_ptr<RdDriver> { return std::make_unique<RdNullDriver>(); });
        render = new sRender();
        sRender::setDriverFactory(nullptr);
        render->mDisableRendering = true; // recorded, never replayed: the null device draws nothing anyway
        resources = std::make_unique<sResource>(QT_BUILT_DATA_DIR);
        shaders = std::make_unique<sShader>();
        units = new sUnit();
        cameras = new sCamera();
        lights = new sLight();
        auto* key = new uInfiniteLight();
        key->mDir = {0.45f, 0.55f, 0.7f};
        units->addUnit(key, 1);
        units->addUnit(new uHemiSphereLight(), 1);
        auto* camera = new uFreeCamera();
        camera->mCameraPos = {0, 6, 16};
        camera->mTargetPos = {0, 0.8f, -8};
        units->addUnit(camera, 1);
        sCamera::Viewport& view = cameras->viewport(0);
        view.mActive = true;
        view.setCamera(camera);

        for (u32 i = 0; i < kCharacters; ++i) {
            rModel* model = resources->get<rModel>(kCast[i % 3]);
            rMotionList* motions = resources->get<rMotionList>(kCast[i % 3]);
            if (!model || !motions) {
                std::fprintf(stderr, "no built cast under %s\n", QT_BUILT_DATA_DIR);
                std::exit(1);
            }
            auto* unit = new uModel();
            unit->setModel(model);
            unit->setMotionList(0, motions);
            resources->release(model); // the unit holds its own references
            resources->release(motions);
            unit->setBlendNum(2);
            unit->setTransMode(1);
            unit->mPos = {f32(i % 20) - 9.5f, 0, -f32(i / 20) * 1.6f};
            unit->mQuat = rkQuatAxisAngle({0, 1, 0}, 0.4f * f32(i));
            unit->playMotion(0, i % 2 ? kWalk : kRun);
            unit->motionSlot(0)->mFrame = f32(i % 17);
            if (i % 3 == 0) {
                unit->playMotion(1, i % 2 ? kRun : kWalk);
                unit->motionSlot(1)->mBlend = 0.4f;
            }
            for (u8 thigh : {70, 80})
                unit->joints()[model->jointIndex(thigh)].mType = thigh == 70 ? 3 : 4;
            unit->mBasePlane = {rkRotate({0, 1, 0}, rkQuatAxisAngle({0, 0, 1}, 0.05f * f32(i % 5))), -0.02f};
            unit->mFootAdjust = i % 2 == 0;
            unit->mHeelHeight = 0.08f;
            unit->mWaistAdjustFactor = 0.6f;
            unit->mWaistAdjustSpeed = 0.004f;
            units->addUnit(unit, kLine);
            characters.push_back(unit);
        }
        units->mMoveLine[kLine].mParallel = false;
        units->move(); // everything past its init
    }

    void configure(bool parallel)
    {
        const u32 threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        main->mJobThreadNum = parallel ? threads : 1;
        main->frameStep(); // takes the thread count for the frame
        main->mDeltaTime = 1.0f;
        units->mMoveLine[kLine].mParallel = parallel;
        render->mParallelTrans = parallel;
    }

    // Every 30 frames a tenth of the crowd starts its gait again, so blend-ins stay in the mix.
    void moveCharacters()
    {
        if (++frame % 30 == 0)
            for (u32 i = frame / 30 % 10; i < kCharacters; i += 10)
                characters[i]->playMotion(0, i % 2 ? kWalk : kRun);
        units->moveLine(kLine);
    }
    void record()
    {
        render->beginFrame();
        cameras->move();
        render->move();
        render->endFrame();
    }
};

Crowd& crowd()
{
    static Crowd* instance = new Crowd(); // lives to the end of the process
    return *instance;
}

void perCharacter(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kCharacters);
    state.counters["per_character"] =
        benchmark::Counter(f64(state.iterations() * kCharacters), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole frame: move line and recording.
void BM_CrowdFrame(benchmark::State& state)
{
    Crowd& c = crowd();
    c.configure(state.range(0) != 0);
    for (auto _ : state) {
        c.moveCharacters();
        c.record();
    }
    perCharacter(state);
}

void BM_CrowdMove(benchmark::State& state)
{
    Crowd& c = crowd();
    c.configure(state.range(0) != 0);
    for (auto _ : state)
        c.moveCharacters();
    perCharacter(state);
}

void BM_CrowdRecord(benchmark::State& state)
{
    Crowd& c = crowd();
    c.configure(state.range(0) != 0);
    for (auto _ : state)
        c.record();
    perCharacter(state);
}

} // namespace

BENCHMARK(BM_CrowdFrame)->ArgName("threads")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdMove)->ArgName("threads")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdRecord)->ArgName("threads")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(
        argc, argv,
        {{"frame: job threads / serial", "BM_CrowdFrame/threads:1/real_time", "BM_CrowdFrame/threads:0/real_time",
          BenchRatio::Info},
         {"move line: job threads / serial", "BM_CrowdMove/threads:1/real_time", "BM_CrowdMove/threads:0/real_time",
          BenchRatio::Info},
         {"recording: job threads / serial", "BM_CrowdRecord/threads:1/real_time", "BM_CrowdRecord/threads:0/real_time",
          BenchRatio::Info}});
}
