// The post filters at 1280 x 720 on llvmpipe (headless OpenGL, HDR HIGH): a whole frame with the
// full "FilterQuality" HIGH chain (luminance measurement, depth of field, motion blur at
// "MotionBlurQuality" HIGH, tone mapping with bloom, star and ghost glare) against the same
// frame with one full-screen copy pass (the frame copied out and drawn back through a one-tap
// pass) and with no filter at all. The camera turns every frame, so the motion blur works on
// every pixel. The same chain at "FilterQuality" LOW and "MotionBlurQuality" LOW shows what the
// settings save. The cost of a filter setup is its frame time less the bare frame; run them all
// in one go and the chains' rows carry that cost as a multiple of the copy pass's ("x_copy").
// A bare-OpenGL pass (bench/gl_reference_pass.h) is the yardstick: the ratios at the end hold
// our frames against it, in absolute milliseconds beside each ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_ratios.h"
#include "bench/gl_reference_pass.h"
#include "filter/dof_filter.h"
#include "filter/filter.h"
#include "filter/filter_taps.h"
#include "filter/motion_blur_filter.h"
#include "filter/tone_map_control.h"
#include "filter/tone_map_filter.h"
#include "foundation/main_system.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/gl/gl_driver.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "resource/resource_system.h"
#include "scene/unit_system.h"

namespace {

constexpr u32 kWidth = 1280, kHeight = 720;

// One full-screen pass: what the frame shows, copied out and drawn back unchanged.
class bCopyFilter : public uFilter {
    RK_CLASS(bCopyFilter)

protected:
    void render(FilterDraw& draw) override
    {
        cTrans::Texture* scene = draw.copyFrame();
        draw.toFrame();
        draw.mapRegion();
        if (!draw.use(FilterTechnique::ReductionCopy, 0))
            return;
        draw.sampler(FilterParam::Linear0, scene);
        FilterTaps taps;
        taps.add(0.0f, 0.0f, 1.0f);
        taps.set(draw);
        draw.quad();
    }
};

// Takes the render system's "HDR" item, to choose the mode.
struct HdrItem : RenderItemCatalogue {
    RenderItem hdr{};
    void addItem(const RenderItem& item) override
    {
        if (std::string(item.key) == "HDR")
            hdr = item;
    }
};

enum class Chain { None, Copy, FullHigh, FullLow };

struct Stage {
    sMain main;
    std::unique_ptr<sResource> resources;
    std::unique_ptr<sShader> shaders;
    sRender* render = nullptr;
    std::unique_ptr<sUnit> units;
    std::unique_ptr<sCamera> cameras;
    uFreeCamera* camera = nullptr;
    u32 frame = 0;

    bool make(Chain chain)
    {
        resources = std::make_unique<sResource>(QT_BUILT_DATA_DIR);
        shaders = std::make_unique<sShader>();
        if (!shaders->shaderArchive()) {
            std::fprintf(stderr, "no shader archive under %s\n", QT_BUILT_DATA_DIR);
            return false;
        }
        HdrItem items;
        sRender::setDriverFactory([](std::string* error) { return glCreateHeadlessDriver(error); });
        RenderShell shell;
        shell.items = &items;
        shell.headlessWidth = kWidth;
        shell.headlessHeight = kHeight;
        sRender::setShell(shell);
        render = new sRender();
        sRender::setShell(RenderShell{});
        sRender::setDriverFactory(nullptr);
        if (!render->device()) {
            std::fprintf(stderr, "no OpenGL device\n");
            return false;
        }
        while (!render->startupStep()) {
        }
        if (items.hdr.set) {
            const s32 mode = s32(RENDER_HDR_HIGH);
            items.hdr.set(items.hdr.owner, &mode);
            step(); // the reset makes the targets in the new mode
        }
        shaders->setFilterQuality(chain == Chain::FullLow ? 0 : 1);
        shaders->setMotionBlurQuality(chain == Chain::FullLow ? 1 : 3);
        units = std::make_unique<sUnit>();
        cameras = std::make_unique<sCamera>();
        camera = new uFreeCamera();
        camera->mCameraPos = {0.0f, 1.0f, 0.0f};
        camera->mFarPlane = 40.0f;
        units->addUnit(camera, 1);
        sCamera::Viewport& v = cameras->viewport(0);
        v.mActive = true;
        v.mClearColor = 0xFF202830;
        v.setCamera(camera);
        switch (chain) {
        case Chain::None:
            break;
        case Chain::Copy:
            units->addUnit(new bCopyFilter(), 3);
            break;
        case Chain::FullHigh:
        case Chain::FullLow:
            units->addUnit(new uToneMapControl(), 3);
            units->addUnit(new uDOFFilter(), 4);
            units->addUnit(new uMotionBlurFilter(), 4);
            units->addUnit(new uToneMapFilter(), 3); // "Camera" glare: bloom, ghosts and a star
            break;
        }
        for (int i = 0; i < 8; ++i) // past the first read-back and the pool's first textures
            step();
        return true;
    }

    void step()
    {
        main.frameStep();
        render->beginFrame();
        if (units) {
            // Half a degree a frame: the whole picture moves.
            const f32 a = f32(frame++) * 0.0087f;
            camera->mTargetPos = {std::sin(a) * 10.0f, 1.0f, -std::cos(a) * 10.0f};
            units->move();
            cameras->move();
        }
        render->move();
        render->endFrame();
    }

    ~Stage()
    {
        if (units)
            units->cleanup();
        units.reset();
        cameras.reset();
        delete render;
        shaders.reset();
        resources.reset();
    }
};

// Seconds per frame of the runs so far, for the chain's ratio.
double gBareFrame = 0.0, gCopyFrame = 0.0;

void runFrames(benchmark::State& state, Chain chain, double* seconds)
{
    Stage stage;
    if (!stage.make(chain)) {
        state.SkipWithError("no OpenGL device or no built data");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        stage.step();
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    if (seconds)
        *seconds = perFrame;
    if ((chain == Chain::FullHigh || chain == Chain::FullLow) && gBareFrame > 0.0 && gCopyFrame > gBareFrame)
        state.counters["x_copy"] = (perFrame - gBareFrame) / (gCopyFrame - gBareFrame);
}

void BM_FrameWithoutFilters(benchmark::State& state) { runFrames(state, Chain::None, &gBareFrame); }
void BM_FrameWithOneCopyPass(benchmark::State& state) { runFrames(state, Chain::Copy, &gCopyFrame); }
void BM_FrameWithFullHighChain(benchmark::State& state) { runFrames(state, Chain::FullHigh, nullptr); }
void BM_FrameWithFullLowChain(benchmark::State& state) { runFrames(state, Chain::FullLow, nullptr); }

void referenceFrames(benchmark::State& state, GLenum format, bool resolveFirst)
{
    GlReferencePass pass(kWidth, kHeight, format, resolveFirst);
    if (!pass.error().empty()) {
        state.SkipWithError(pass.error().c_str());
        return;
    }
    for (auto _ : state)
        pass.frame();
}

void BM_ReferencePassRGBA8(benchmark::State& state) { referenceFrames(state, GL_RGBA8, false); }
void BM_ReferencePassRGBA16F(benchmark::State& state) { referenceFrames(state, GL_RGBA16F, false); }
void BM_ReferenceResolveAndPassRGBA16F(benchmark::State& state) { referenceFrames(state, GL_RGBA16F, true); }

BENCHMARK(BM_ReferencePassRGBA8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ReferencePassRGBA16F)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ReferenceResolveAndPassRGBA16F)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// In this order: the chain's ratio needs the other two.
BENCHMARK(BM_FrameWithoutFilters)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FrameWithOneCopyPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FrameWithFullHighChain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FrameWithFullLowChain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

RK_REGISTER_CLASS(bCopyFilter, uFilter)

int main(int argc, char** argv)
{
    // The copy pass's own cost is its frame less the bare frame; the reference's, one resolve
    // and one pass in the frame's format.
    return runBenchmarksWithRatios(
        argc, argv,
        {{"one copy pass frame / reference resolve+pass RGBA16F", "BM_FrameWithOneCopyPass/min_time:3.000/real_time",
          "BM_ReferenceResolveAndPassRGBA16F/min_time:3.000/real_time", BenchRatio::AtMost, 1.5},
         {"empty HDR frame / reference pass RGBA8", "BM_FrameWithoutFilters/min_time:3.000/real_time",
          "BM_ReferencePassRGBA8/min_time:3.000/real_time", BenchRatio::AtMost, 3.0},
         {"full HIGH chain frame / reference pass RGBA8", "BM_FrameWithFullHighChain/min_time:3.000/real_time",
          "BM_ReferencePassRGBA8/min_time:3.000/real_time", BenchRatio::AtMost, 10.0},
         {"full LOW chain frame / reference pass RGBA8", "BM_FrameWithFullLowChain/min_time:3.000/real_time",
          "BM_ReferencePassRGBA8/min_time:3.000/real_time", BenchRatio::Info},
         {"reference pass RGBA16F / RGBA8", "BM_ReferencePassRGBA16F/min_time:3.000/real_time",
          "BM_ReferencePassRGBA8/min_time:3.000/real_time", BenchRatio::Info}});
}
