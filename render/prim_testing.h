#pragma once
// For the primitive batcher's tests: units that append primitives from a script while the render
// system records them on several recorders, a viewport without a camera, and the batches the
// flush recorded, read back from the recorder.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "render/commands/trans_buffers.h"
#include "render/prim_system.h"
#include "render/render_system.h"
#include "render/trans_draw_context.h"
#include "scene/unit.h"

namespace primtest {

// Draws whatever its script appends to the builder of its recorder.
class tScriptUnit : public cUnit {
    RK_CLASS(tScriptUnit)

public:
    std::function<void(cTrans&)> script;
    void draw(cDrawContext& context) override
    {
        if (script)
            script(transOf(context));
    }
};

// One viewport over the whole render size, cleared by the first recorder.
struct ScreenView : RenderViewports {
    u32 clearColor = 0xFF102030;
    bool active(u32 index) const override { return index == 0; }
    u32 scene(u32) const override { return 0; }
    u32 blankColor() const override { return 0xFF000000; }
    bool screenRegion(u32, RdRect* region) const override
    {
        *region = {0, 0, s32(sRender::sInstance->renderWidth()), s32(sRender::sInstance->renderHeight())};
        return true;
    }
    void setup(u32, cTrans& trans) override
    {
        const u32 width = sRender::sInstance->renderWidth(), height = sRender::sInstance->renderHeight();
        trans.setViewport({0, 0, width, height, 0.0f, 1.0f});
        if (trans.index() == 0) {
            trans.setPass(PASS_BEGIN);
            trans.recordTarget({});
            trans.recordClear(RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, clearColor, 1.0f, 0);
        }
    }
};

// A recorded draw of the batcher, with the colours and positions of its primitives' first vertices
// (a quad's top-left corner) in the order its indices take them.
struct DrawnBatch {
    u32 key = 0;
    u32 blend = 0, drawState = 0;
    RdPrimitive primitive = RdPrimitive::TriangleList;
    u32 primitives = 0;
    std::vector<u32> firstColors; // one per quad or line
    std::vector<std::pair<f32, f32>> firstPositions;
};

// The indexed draws recorded into `trans`, in the order they replay.
inline std::vector<DrawnBatch> drawnBatches(const cTrans& trans)
{
    std::vector<TransKeyEntry> keys(trans.keys(), trans.keys() + trans.tagCount());
    std::stable_sort(keys.begin(), keys.end(), [](const TransKeyEntry& a, const TransKeyEntry& b) { return a.key < b.key; });
    std::vector<DrawnBatch> batches;
    for (const TransKeyEntry& entry : keys) {
        const auto* record = reinterpret_cast<const TransDrawRecord*>(trans.record(entry));
        if (record->kind != TRANS_DRAW_INDEXED)
            continue;
        DrawnBatch batch;
        batch.key = entry.key;
        batch.blend = record->blend;
        batch.drawState = record->drawState;
        batch.primitive = RdPrimitive(record->arguments.primitive);
        batch.primitives = record->arguments.indexed.primitiveCount;
        const auto* vertexBuffer = static_cast<cTrans::VertexBuffer*>(record->geometry->streams[0].buffer);
        const auto* indexBuffer = static_cast<cTrans::IndexBuffer*>(record->geometry->indices);
        const u8* vertices = vertexBuffer->deviceBuffer()->contents();
        const u16* indices = reinterpret_cast<const u16*>(indexBuffer->deviceBuffer()->contents()) +
                             record->arguments.indexed.startIndex;
        const bool lines = batch.primitive == RdPrimitive::LineList;
        const u32 perPrimitive = lines ? 2 : 6; // a line, or the two triangles of a quad
        const u32 count = record->arguments.indexed.primitiveCount * (lines ? 2 : 3);
        for (u32 i = 0; i < count; i += perPrimitive) {
            const u32 vertex = u32(record->arguments.indexed.baseVertex) + indices[i];
            PrimVertex v;
            std::memcpy(&v, vertices + size_t(vertex) * sizeof(PrimVertex), sizeof v);
            batch.firstColors.push_back(v.color);
            batch.firstPositions.push_back({v.position[0], v.position[1]});
        }
        batches.push_back(batch);
    }
    return batches;
}

// Records one frame as the main loop does (the batcher's frame start first); the batches the
// first recorder holds are read back before the replay.
inline std::vector<DrawnBatch> recordedFrame(sRender& render, sPrim& prim)
{
    prim.frameStart();
    render.beginFrame();
    render.move();
    std::vector<DrawnBatch> batches = drawnBatches(render.trans(0));
    render.endFrame();
    return batches;
}

inline void runFrames(sRender& render, sPrim& prim, int count)
{
    for (int i = 0; i < count; ++i)
        recordedFrame(render, prim);
}

// The colour a script gives its n-th primitive on thread t, so batches can be read back.
constexpr u32 tag(u32 thread, u32 n) { return 0xFF000000 | thread << 16 | n; }

} // namespace primtest
