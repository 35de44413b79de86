// Recording 1,000 screen sprites: appended to the primitive batcher and flushed into batched
// draws, against one draw per sprite recorded by hand (its own vertices, technique and strip).
// Null device; the technique comes from the built data tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "render/commands/trans_buffers.h"
#include "render/null/null_device.h"
#include "render/prim_system.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "resource/resource_system.h"

namespace {

// Sprites are laid out 40 to a row, 30 apart across and 28 down, so the 1,000 fill 25 rows; sprite
// 999 sits at (1170, 672).
constexpr u32 kSprites = 1000;

// Everything both benchmarks record with: a render system on the null driver, the batcher, dynamic
// vertex and index buffers, a vertex declaration, and 8 MiB of command bytes with 65,536 key
// entries for the recorder.
struct Setup {
    std::unique_ptr<sResource> resources;
    std::unique_ptr<sShader> shaders;
    std::unique_ptr<sPrim> prim;
    sRender* render = nullptr;
    cTrans::VertexBuffer* vertices = nullptr;
    cTrans::IndexBuffer* indices = nullptr;
    cTrans::VertexDecl* declaration = nullptr;
    std::vector<u8> commands = std::vector<u8>(8u << 20);
    std::vector<TransKeyEntry> keys = std::vector<TransKeyEntry>(1u << 16);
    cTrans trans;

    Setup()
    {
        // The null driver factory is installed only around the render system's construction and
        // cleared straight after.
        sRender::setDriverFactory([](std::string*) -> std::unique_ptr<RdDriver> { return std::make_unique<RdNullDriver>(); });
        render = new sRender();
        sRender::setDriverFactory(nullptr);
        resources = std::make_unique<sResource>(QT_BUILT_DATA_DIR);
        shaders = std::make_unique<sShader>();
        prim = std::make_unique<sPrim>();
        if (!render->technique(shaders->findTechnique("tLwPrimStandard")))
            std::fprintf(stderr, "no batcher technique under %s\n", QT_BUILT_DATA_DIR);
        vertices = cTrans::VertexBuffer::create(render->elements(), 1u << 20, cTrans::Element::FLAG_DYNAMIC);
        // begin counts this buffer as size() / 2 indices, so each index takes two bytes.
        indices = cTrans::IndexBuffer::create(render->elements(), 1u << 18, cTrans::Element::FLAG_DYNAMIC);
        // Position, colour and two texture coordinates at byte offsets 0, 12, 16 and 24, ending in
        // a zero word: the same four fields the per-sprite benchmark writes into each PrimVertex.
        const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0),
                             transVertexElement(0, 12, TRANS_VT_COLOR, TRANS_VS_COLOR, 0),
                             transVertexElement(0, 16, TRANS_VT_SHORT4N, TRANS_VS_TEXCOORD, 0),
                             transVertexElement(0, 24, TRANS_VT_UBYTE4, TRANS_VS_TEXCOORD, 1), 0};
        declaration = cTrans::VertexDecl::create(render->elements(), words, 5);
    }
    // Releases the buffers and declaration before deleting the render system they were created
    // from; the instance made by setup() is never deleted, so this does not run for it.
    ~Setup()
    {
        declaration->release();
        vertices->release();
        indices->release();
        prim.reset();
        shaders.reset();
        delete render;
        resources.reset();
    }

    // A fresh frame of memory for the recorder.
    void begin()
    {
        // Each iteration points the recorder at the whole command and key storage and at the start
        // of both locked buffers, so every run records into an empty frame.
        cTrans::FrameMemory memory;
        memory.frameBase = commands.data();
        memory.commandEnd = u32(commands.size());
        memory.keys = keys.data();
        memory.keyCapacity = u32(keys.size());
        memory.vertices = static_cast<u8*>(vertices->lockPointer());
        memory.vertexBytes = vertices->size();
        memory.vertexBuffer = vertices;
        memory.indices = static_cast<u16*>(indices->lockPointer());
        memory.indexCount = indices->size() / 2;
        memory.indexBuffer = indices;
        trans.beginFrame(memory);
        trans.beginScene(0, 0);
        prim->frameStart();
    }
};

Setup& setup()
{
    // Both buffers are locked once here and never unlocked, which is what lets begin take their
    // lock pointers on every iteration.
    static Setup* s = [] {
        auto* made = new Setup(); // lives to the end of the process
        made->vertices->lock(0, 0);
        made->indices->lock(0, 0);
        return made;
    }();
    return *s;
}

void BM_BatchedSprites(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        s.begin();
        PrimBuilder& b = s.prim->begin(s.trans, PASS_SCREEN, 0);
        for (u32 i = 0; i < kSprites; ++i)
            b.sprite(f32(i % 40) * 30, f32(i / 40) * 28, 24, 24, 0xFF000000 | i, 0, 0);
        s.prim->flush(s.trans);
        // Reading the tag count keeps the recorded work from being dropped as unused.
        benchmark::DoNotOptimize(s.trans.tagCount());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_BatchedSprites);

void BM_OneDrawPerSprite(benchmark::State& state)
{
    Setup& s = setup();
    cTrans::Technique* technique = s.render->technique(s.shaders->findTechnique("tLwPrimStandard"));
    for (auto _ : state) {
        s.begin();
        s.trans.setTechnique(technique, 0, 3); // untextured, screen space
        for (u32 i = 0; i < kSprites; ++i) {
            cTrans::Geometry geometry;
            geometry.declaration = s.declaration;
            auto* v = static_cast<PrimVertex*>(s.trans.allocVertices(4, sizeof(PrimVertex), &geometry.streams[0]));
            const f32 x = f32(i % 40) * 30, y = f32(i / 40) * 28;
            // Bit 0 of c moves right by 24 and bit 1 down, giving corners (0,0), (24,0), (0,24),
            // (24,24): strip order, so the two triangles drawn below cover the quad.
            for (u32 c = 0; c < 4; ++c)
                v[c] = {{x + (c & 1) * 24.0f, y + (c >> 1) * 24.0f, 0}, 0xFF000000 | i, {0, 0, 0, 0}, {0, 0, 0, 0}};
            s.trans.draw(geometry, RdPrimitive::TriangleStrip, 0, 2);
        }
        benchmark::DoNotOptimize(s.trans.tagCount());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_OneDrawPerSprite);

} // namespace

BENCHMARK_MAIN();
