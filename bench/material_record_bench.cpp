// Recording cost of one draw: a standard material handed over through the recorder's material
// sink (technique, states, some 25 parameters by name, textures) against a draw that sets its
// technique and one matrix itself. Null device; the shaders come from the built data tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "render/materials/material_standard.h"
#include "render/null/null_device.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/commands/trans_buffers.h"
#include "render/trans_material_sink.h"
#include "resource/resource_system.h"

namespace {

struct Setup {
    std::unique_ptr<sResource> resources;
    std::unique_ptr<sShader> shaders;
    sRender* render = nullptr;
    cMaterialStandard* material = nullptr;
    cTrans::VertexDecl* declaration = nullptr;
    cTrans::VertexBuffer* vertices = nullptr;
    std::vector<u8> commands = std::vector<u8>(64u << 20);
    std::vector<TransKeyEntry> keys = std::vector<TransKeyEntry>(1u << 20);
    cTrans trans;

    Setup()
    {
        sRender::setDriverFactory([](std::string*) -> std::unique_ptr<RdDriver> { return std::make_unique<RdNullDriver>(); });
        render = new sRender();
        sRender::setDriverFactory(nullptr);
        resources = std::make_unique<sResource>(QT_BUILT_DATA_DIR);
        shaders = std::make_unique<sShader>();
        material = new cMaterialStandard();
        if (!material->setTechniqueName("tLwMaterialStandard"))
            std::fprintf(stderr, "no standard material technique under %s\n", QT_BUILT_DATA_DIR);
        const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0), 0};
        declaration = cTrans::VertexDecl::create(render->elements(), words, 2);
        vertices = cTrans::VertexBuffer::create(render->elements(), 36, cTrans::Element::FLAG_MANAGED);
        trans.setShared(nullptr);
    }

    ~Setup()
    {
        material->release();
        declaration->release();
        vertices->release();
        shaders.reset();
        delete render;
        resources.reset();
    }

    void begin()
    {
        cTrans::FrameMemory memory;
        memory.frameBase = commands.data();
        memory.commandEnd = u32(commands.size());
        memory.keys = keys.data();
        memory.keyCapacity = u32(keys.size());
        trans.beginFrame(memory);
        trans.beginScene(0, 0);
    }

    cTrans::Geometry geometry() const
    {
        cTrans::Geometry g;
        g.declaration = declaration;
        g.streams[0] = {vertices, 0, 12};
        return g;
    }
};

Setup& setup()
{
    static Setup* s = new Setup(); // lives to the end of the process
    return *s;
}

// Draws until the recorder's memory is nearly used up, then starts over outside the timing.
template <class Record> void recordDraws(benchmark::State& state, Record record)
{
    Setup& s = setup();
    s.begin();
    const cTrans::Geometry geometry = s.geometry();
    f32 world[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const u32 worldSlot = u32(s.shaders->parameterSlot("gLwWorld"));
    for (auto _ : state) {
        if (s.trans.usedBytes() > s.trans.sizeBytes() / 2 || s.trans.tagCount() + 16 > s.keys.size()) {
            state.PauseTiming();
            s.begin();
            state.ResumeTiming();
        }
        record(s);
        world[3] += 1.0f; // a new value each draw, as moving models give
        s.trans.setFloats(worldSlot, world, 3);
        benchmark::DoNotOptimize(s.trans.draw(geometry, RdPrimitive::TriangleList, 0, 1));
    }
}

void BM_PlainDraw(benchmark::State& state)
{
    cTrans::Technique* technique = setup().render->technique(setup().material->technique());
    recordDraws(state, [technique](Setup& s) { s.trans.setTechnique(technique, 0, 0); });
}
BENCHMARK(BM_PlainDraw);

void BM_MaterialDraw(benchmark::State& state)
{
    recordDraws(state, [](Setup& s) {
        TransMaterialSink sink(s.trans, *s.render, *s.shaders);
        s.material->setSortKey(sink, 0);
        s.material->apply(sink);
    });
}
BENCHMARK(BM_MaterialDraw);

} // namespace

BENCHMARK_MAIN();
