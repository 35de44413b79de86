// The frame: kick, draw phase (recording, sort and merge), replay on the rendering thread, finish.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "render/shader_system.h"
#include "foundation/main_system.h"
#include "platform/clock.h"
#include "render/render_blank_area.h"
#include "render/render_gamma.h"
#include "render/render_jobs.h"
#include "render/render_rate.h"
#include "render/prim_system.h"
#include "render/render_system.h"
#include "render/shaders/screen_techniques.h"
#include "render/commands/trans_buffers.h"
#include "render/trans_draw_context.h"
#include "render/commands/trans_sort.h"
#include "scene/move_line_walk.h"

namespace {

// Screen drawing: no depth, no culling, every colour channel.
constexpr u32 kScreenDrawState = u32(RdCull::None) << DS_CULL_SHIFT | DS_COLOR_WRITE_MASK | DS_MULTISAMPLE;

} // namespace

// ---- kick

void sRender::beginFrame()
{
    // A second call before endFrame does nothing, so the buffer index flips only once per frame.
    if (mInFlight)
        return;
    // After the flip, the main thread records into mBuffer while the replay reads mBuffer ^ 1, the
    // list merged in the previous iteration. In the first frame, mBuffer goes from 0 to 1:
    // recording fills buffer 1, and the replay reads buffer 0, whose list is still empty.
    mBuffer ^= 1;
    ++mFrameCount;
    mFrames[mBuffer].listCount = 0; // recorded afresh in this iteration
    if (sShader::sInstance)
        sShader::sInstance->beginFrame();
    mInFlight = true;
    mParallelThisFrame = mParallelRendering;
    // A pending change skips this frame's replay. move records nothing then either, so this
    // buffer's list stays empty.
    mReplayThisFrame = mDevice && !mDisableRendering && mPending == 0;
    // The replay reads its own copy of the pass switches, which the tool menu may change meanwhile.
    for (u32 p = 0; p < kPasses; ++p)
        mReplayPassEnabled[p] = mPassProfile[p].mEnable;
    // In parallel mode the replay starts now and overlaps the main thread's recording. Otherwise
    // endFrame runs it on the rendering thread before presenting.
    if (mReplayThisFrame && mParallelThisFrame)
        mThread.post(replayTask, this);
}

// ---- draw phase

void sRender::move()
{
    if (!mDevice || mPending != 0)
        return;
    recordFrame();
}

// The recorder count follows the active job threads, clamped to 1..8. The vertex and index buffers
// are locked whole for the whole recording, and recordFrame unlocks them. Each active recorder
// gets an equal slice of every pool.
void sRender::splitMemory()
{
    FrameBuffer& frame = mFrames[mBuffer];
    sMain* main = sMain::sInstance;
    mRecorderCount = std::clamp(main ? main->activeJobThreads() : 1u, 1u, kRecorders);
    u8* vertices = frame.vertices ? static_cast<u8*>(frame.vertices->lock(0, 0)) : nullptr;
    u16* indices = frame.indices ? static_cast<u16*>(frame.indices->lock(0, 0)) : nullptr;
    u32 n = mRecorderCount;
    // For example, with 3 recorders: commands 7864320 / 3 = 2621440 bytes, keys 21845, vertices
    // 699050 rounded down to 699040 bytes, and indices 1048576 / 3 = 349525 bytes rounded down to
    // 349504, which is 174752 indices.
    u32 commandShare = (kCommandBytes / n) & ~31u;
    u32 keyShare = kKeys / n;
    u32 vertexShare = (kVertexBytes / n) & ~31u;
    // The index share is rounded down to 32 bytes and then halved, so each recorder's first index
    // starts at a 32-byte offset.
    u32 indexShare = ((kIndices * 2 / n) & ~31u) / 2;
    for (u32 r = 0; r < kRecorders; ++r) {
        if (r >= n) {
            mTrans[r].clearFrame();
            continue;
        }
        cTrans::FrameMemory memory;
        memory.frameBase = frame.commands.get();
        memory.commandBegin = r * commandShare;
        memory.commandEnd = memory.commandBegin + commandShare;
        memory.keys = frame.keys.get() + size_t(r) * keyShare;
        memory.keyCapacity = keyShare;
        // When a buffer is missing or its lock gave null, the recorder gets no memory of that
        // kind.
        if (vertices) {
            memory.vertices = vertices + size_t(r) * vertexShare;
            memory.vertexBytes = vertexShare;
            memory.vertexBuffer = frame.vertices;
            memory.vertexOffset = r * vertexShare;
        }
        if (indices) {
            memory.indices = indices + size_t(r) * indexShare;
            memory.indexCount = indexShare;
            memory.indexBuffer = frame.indices;
            memory.indexStart = r * indexShare;
        }
        memory.buffer = mBuffer;
        mTrans[r].beginFrame(memory);
    }
}

// For each active viewport, the scene is begun on every recorder with the viewport's setup and
// tone-map range. The image targets and loose primitives go to recorder 0, and the units are
// spread over all recorders. The screen scene follows, and the buffers are unlocked before the
// keys are sorted and merged.
void sRender::recordFrame()
{
    mShared.persRate = mPersRate;
    refreshShaderTables();
    splitMemory();
    u32 n = mRecorderCount;

    RdRect covered[RenderViewports::kViewports];
    u32 coveredCount = 0;
    // A negative slot skips the tone-map range below.
    const s32 rangeSlot = sShader::sInstance ? sShader::sInstance->parameterSlot(kToneMapRangeParameter) : -1;
    for (u32 v = 0; v < RenderViewports::kViewports; ++v) {
        if (!mViewports->active(v))
            continue;
        RenderSceneImage image;
        // covered[coveredCount] is written before it is known to be on screen. Only a region on
        // screen is kept, by advancing the count, so at most kViewports entries are used.
        const bool onScreen = mViewports->screenRegion(v, &covered[coveredCount]);
        const bool hasImage = onScreen && makeSceneImage(v, covered[coveredCount], &image);
        if (onScreen)
            ++coveredCount;
        u32 scene = mViewports->scene(v) & 7;
        for (u32 r = 0; r < n; ++r) {
            mTrans[r].beginScene(scene, v);
            mViewports->setup(v, mTrans[r]);
            // A range of 1 sets nothing. A range of 4 sets {0.25, 4, 0, 0}.
            if (hasImage && image.range != 1.0f && rangeSlot >= 0) {
                const f32 range[4] = {1.0f / image.range, image.range, 0.0f, 0.0f};
                mTrans[r].setFloats(u32(rangeSlot), range, 1);
            }
        }
        if (hasImage)
            recordImageTargets(mTrans[0], v, image);
        recordUnits(scene, hasImage ? &image : nullptr);
        // What the units appended as loose primitives is drawn with the viewport's camera.
        if (sPrim::sInstance)
            sPrim::sInstance->flush(mTrans[0]);
    }
    for (u32 r = 0; r < n; ++r)
        mTrans[r].beginScene(TRANS_SCREEN_SCENE, 0);
    recordScreen(mTrans[0], covered, coveredCount, mViewports->blankColor());

    FrameBuffer& frame = mFrames[mBuffer];
    if (frame.vertices)
        frame.vertices->unlock();
    if (frame.indices)
        frame.indices->unlock();
    sortAndMerge();
    mTempPool->compact();
}

// Returns false when either the screen texture or the quarter texture is missing. Only images that
// the viewport asks for and whose texture exists are drawn: asking for depth and velocity without
// a velocity texture gives depth alone.
bool sRender::makeSceneImage(u32 viewport, const RdRect& region, RenderSceneImage* out) const
{
    const RenderFrameTargets& t = mTargets;
    if (!t.mpScreenTexture || !t.mpScreenQTexture)
        return false;
    out->color = t.mpScreenTexture;
    out->quarter = t.mpScreenQTexture;
    out->depth = t.mpScreenZTexture;
    out->velocity = t.mpVelocityTexture;
    out->region = region;
    out->viewport = viewport;
    const u32 asked = mViewports->imageRequests(viewport);
    out->drawn = ((asked & SCENE_IMAGE_DEPTH) && t.mpScreenZTexture ? u32(SCENE_IMAGE_DEPTH) : 0u) |
                 ((asked & SCENE_IMAGE_VELOCITY) && t.mpVelocityTexture ? u32(SCENE_IMAGE_VELOCITY) : 0u);
    out->range = mViewports->toneMapRange(viewport);
    return true;
}

void sRender::recordImageTargets(cTrans& trans, u32 viewport, const RenderSceneImage& image)
{
    // With no image to draw, the switch back to the colour surface and its depth clear are not
    // recorded here either.
    if (!image.drawn)
        return;
    const u32 all = RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL;
    cTrans::Target target;
    trans.setPass(PASS_ZTEXTURE);
    if (image.drawn & SCENE_IMAGE_DEPTH) {
        trans.setPriority(0);
        target.color = image.depth;
        trans.recordTarget(target);
        trans.recordScissor(image.region);
        // The depth image is cleared to all-ones colour and the velocity image to zero, each only
        // inside the viewport's region.
        trans.recordClear(all, 0xFFFFFFFF, 1.0f, 0, &image.region, 1);
    }
    if (image.drawn & SCENE_IMAGE_VELOCITY) {
        trans.setPriority(RenderSceneImage::kVelocityPriority);
        target.color = image.velocity;
        trans.recordTarget(target);
        trans.recordScissor(image.region);
        trans.recordClear(all, 0x00000000, 1.0f, 0, &image.region, 1);
    }
    // Back to the colour surface, whose depth the images' draws may have used (without
    // multisampling both share one depth surface).
    trans.setPass(PASS_ZPASS);
    trans.setPriority(0);
    trans.recordTarget({});
    trans.recordScissor(image.region);
    f32 z = 1.0f;
    u32 stencil = 0;
    // Depth and stencil are cleared only when the viewport asks, with the values it gives.
    if (mViewports->depthClear(viewport, &z, &stencil))
        trans.recordClear(RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, 0, z, stencil, &image.region, 1);
}

void sRender::recordUnits(u32 scene, const RenderSceneImage* image)
{
    sUnit* units = sUnit::sInstance;
    if (!units)
        return;
    // The units are dealt to the recorders in line order, unit i to recorder i mod n, whichever
    // thread records them: the frame's order then depends on the units alone.
    struct Recording {
        sRender* self;
        std::vector<cUnit*> units;
        u32 scene, kind, recorders;
        const RenderSceneImage* image;
    } recording{this, {}, scene, mTrans[0].sceneKind(), mRecorderCount, image};
    cDrawContext probe{scene, recording.kind};
    // Only move lines that have mTrans are walked, and a unit is kept only when it draws in this
    // scene and kind. With 3 recorders and 7 units, recorder 0 draws units 0, 3 and 6, recorder 1
    // draws units 1 and 4, and recorder 2 draws units 2 and 5.
    for (sUnit::MoveLine& line : units->mMoveLine) {
        if (!line.mTrans)
            continue;
        for (MoveLineWalk walk(*units, line); cUnit* unit = walk.next();)
            if (unit->drawsIn(probe))
                recording.units.push_back(unit);
    }
    renderForEachRecorder(
        mRecorderCount,
        [](void* arg, intptr_t index) {
            auto* rec = static_cast<Recording*>(arg);
            cTransDrawContext context;
            context.mView = rec->scene;
            context.mModeMask = rec->kind;
            context.mpTrans = &rec->self->mTrans[index];
            context.mpSceneImage = rec->image;
            for (size_t i = size_t(index); i < rec->units.size(); i += rec->recorders)
                rec->units[i]->draw(context);
        },
        &recording, mParallelTrans, mDynamicTrans);
}

void sRender::recordScreen(cTrans& trans, const RdRect* covered, u32 coveredCount, u32 blankColor)
{
    const RenderFrameTargets& t = mTargets;
    // This is cleared first, so presentedFrameTexture reports null for a frame without a screen
    // texture.
    mShownFrame[mBuffer] = nullptr;
    if (!t.mpScreenTexture)
        return;
    trans.setPass(PASS_BEGIN);
    trans.recordTarget({});
    // What no viewport covers shows the blank colour. The last viewport's scissor may still be
    // set on the frame, so the whole frame is opened first.
    const RdRect frameRect{0, 0, s32(renderWidth()), s32(renderHeight())};
    renderUncoveredRects(frameRect, covered, coveredCount, mBlankRects);
    if (!mBlankRects.empty())
        trans.recordScissor(frameRect);
    // Clears go in batches of kMaxClearRects. Were that limit 4, five blank rectangles would give
    // one clear of 4 and one clear of 1.
    for (size_t i = 0; i < mBlankRects.size(); i += cTrans::kMaxClearRects) {
        const u32 n = u32(std::min<size_t>(cTrans::kMaxClearRects, mBlankRects.size() - i));
        trans.recordClear(RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, blankColor, 1.0f, 0, &mBlankRects[i], n);
    }
    cTrans::Texture* frame = t.mpScreenTexture;
    if (mMsaaMode == RENDER_MSAA_DF2X && t.mpScreenPrevTexture) {
        // Two frame textures, one per frame, so the previous frame stays readable.
        frame = (mFrameCount & 1) ? t.mpScreenPrevTexture : t.mpScreenTexture;
    }
    mShownFrame[mBuffer] = frame;
    trans.setPass(PASS_FILTER);
    trans.recordResolve(frame, nullptr, nullptr);
    // The cache copy is taken once per request, because mStoreFrame is reset after recording it.
    if (mStoreFrame && t.mpCacheFrameTexture) {
        trans.recordResolve(t.mpCacheFrameTexture, nullptr, nullptr);
        mStoreFrame = false;
    }

    // The back buffer: cleared, then the frame copied into the present rectangle.
    trans.setPass(PASS_SCREEN);
    trans.recordFrameEnd(backBufferWidth(), backBufferHeight());
    sShader* shaders = sShader::sInstance;
    cTrans::Technique* clear = shaders ? technique(shaders->screenClear()) : nullptr;
    cTrans::Technique* copy = shaders ? technique(shaders->screenCopy()) : nullptr;
    if (!clear || !copy || !mScreenQuad.ready()) {
        // Without the shader archive only the back buffer's clear is left to show.
        trans.recordClear(RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // The flag keeps the message to a single report, while the black clear is recorded every
        // frame.
        if (!mReportedNoScreen)
            std::fprintf(stderr, "The screen techniques are not loaded; frames are not shown.\n");
        mReportedNoScreen = true;
        return;
    }
    const s32 screenSlot = shaders->parameterSlot(kScreenSizeParameter);
    const s32 colorSlot = shaders->parameterSlot(kScreenColorParameter);
    const s32 sourceSlot = shaders->parameterSlot("LinearSampler0");
    trans.setDrawState(kScreenDrawState);
    trans.setBlend(BLEND_DEFAULT);
    const cTrans::Geometry quad = mScreenQuad.geometry();
    // The whole back buffer is first painted black with the clear technique; the frame is then
    // drawn into the present rectangle with the copy technique.
    const f32 black[4] = {0, 0, 0, 1};
    f32 size[4];
    rdScreenSize(backBufferWidth(), backBufferHeight(), size);
    trans.setViewport({0, 0, backBufferWidth(), backBufferHeight(), 0.0f, 1.0f});
    trans.setTechnique(clear);
    trans.setFloats(u32(colorSlot), black, 1);
    trans.setFloats(u32(screenSlot), size, 1);
    trans.draw(quad, RdPrimitive::TriangleStrip, 0, 2);

    const RdRect& r = mPresentRect;
    // An empty or inverted present rectangle leaves the back buffer black.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const u32 w = u32(r.right - r.left), h = u32(r.bottom - r.top);
    rdScreenSize(w, h, size);
    trans.setViewport({u32(r.left), u32(r.top), w, h, 0.0f, 1.0f});
    // Linear filtering, plain: the only variation with both switches at their first value.
    trans.setTechnique(copy, 0, 0);
    trans.setSampler(u32(sourceSlot), frame);
    trans.setFloats(u32(screenSlot), size, 1);
    trans.draw(quad, RdPrimitive::TriangleStrip, 0, 2);
}

// Each recorder's keys are sorted in its own scratch slice of kKeys / n entries, the same share
// that splitMemory gave it: with 3 recorders the slices start at 0, 21845 and 43690. The sorted
// lists are merged into the buffer's frame list, capped at kKeys entries. The merge's count
// becomes the list length the replay reads.
void sRender::sortAndMerge()
{
    u32 n = mRecorderCount;
    struct Sorting {
        sRender* self;
        u32 scratchShare;
    } sorting{this, kKeys / n};
    renderForEachRecorder(
        n,
        [](void* arg, intptr_t index) {
            auto* s = static_cast<Sorting*>(arg);
            cTrans& trans = s->self->mTrans[index];
            transSortKeys(trans.keys(), trans.tagCount(), s->self->mSortScratch.get() + size_t(index) * s->scratchShare);
        },
        &sorting, true, true);
    TransKeyList lists[kRecorders];
    for (u32 r = 0; r < n; ++r)
        lists[r] = {mTrans[r].keys(), mTrans[r].tagCount()};
    FrameBuffer& frame = mFrames[mBuffer];
    frame.listCount = transMergeKeys(lists, n, frame.list.get(), kKeys);
}

// ---- replay, on the rendering thread

void sRender::replayTask(void* self) { static_cast<sRender*>(self)->replayFrame(); }

// Runs on the rendering thread and reads buffer mBuffer ^ 1, the one merged in the previous
// iteration, while the main thread records into mBuffer. The pass switches are the copy that
// beginFrame took. The counters and the rate stay in members until endFrame publishes them.
void sRender::replayFrame()
{
    s64 start = platform::counterNow();
    const FrameBuffer& frame = mFrames[mBuffer ^ 1];
    TransReplayTargets targets;
    targets.colorSurface = mTargets.colorSurface;
    targets.multisampleDepth = mTargets.multisampleDepth;
    targets.sharedDepth = mTargets.sharedDepth;
    targets.backBuffer = mBackBuffer;
    // Recording used copyIndex() one frame earlier, when mBuffer had this value.
    targets.copyIndex = mSli ? mBuffer ^ 1 : 0; // the copy of the buffer the frame was recorded in
    if (mSli && mTargets.sliClear) {
        // Each frame starts with every copy's targets cleared, so no image depends on the
        // other graphics processor's last frame.
        RdDevice& d = *mDevice;
        rdCheck(d.setRenderTarget(0, mTargets.sliClear), "setRenderTarget(sli)");
        rdCheck(d.setDepthStencilSurface(mTargets.sharedDepth), "setDepthStencilSurface(sli)");
        rdCheck(d.clear(0, nullptr, RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, 0, 1.0f, 0), "clear(sli)");
        // The colour surface's depth is the multisample one when it exists and the shared one
        // otherwise.
        RdSurface* depth = mTargets.multisampleDepth ? mTargets.multisampleDepth : mTargets.sharedDepth;
        rdCheck(d.setRenderTarget(0, mTargets.colorSurface), "setRenderTarget(color)");
        rdCheck(d.setDepthStencilSurface(depth), "setDepthStencilSurface(color)");
        rdCheck(d.clear(0, nullptr, RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, 0, 1.0f, 0), "clear(color)");
    }
    for (u32 p = 0; p < kPasses; ++p)
        mReplay->setPassEnabled(p, mReplayPassEnabled[p]);
    mReplay->setSamplerStates(mSamplerStates[mBuffer ^ 1],
                              kShaderMaxSamplerStates);
    mReplay->begin(targets);
    mReplay->replay(frame.commands.get(), frame.list.get(), frame.listCount);
    mReplay->end();
    // Kept on this thread; the main thread publishes them once it has joined the replay.
    for (u32 p = 0; p < kPasses; ++p)
        mReplayCounters[p] = mReplay->counters(p);
    // The new rate is derived from the elapsed counter ticks, the counter frequency and the
    // previous rate.
    mReplayRate = renderReplayRate(platform::counterNow() - start, platform::counterFrequency(), mReplayRate);
}

// ---- finish

void sRender::presentTask(void* self) { static_cast<sRender*>(self)->present(); }

// Runs on the rendering thread through presentTask. The gamma ramp is sent only when it is marked,
// which makeDeviceObjects does each time it runs. A lost device is kept in mPresentLost for the
// main thread.
void sRender::present()
{
    if (!mDevice)
        return;
    if (mGammaDirty) {
        mDevice->setGammaRamp(renderGammaRamp(mGamma));
        mGammaDirty = false;
    }
    mPresentLost = rdCheckLost(mDevice->present(), "device.present()");
}

// The replay is joined, or on one processor run now, before the present, so the present follows
// the frame just replayed. Counters and the rate are published only when a replay ran, but the
// present runs every frame. The reset path comes last, after the replay and the present have
// finished.
void sRender::endFrame()
{
    if (mInFlight) {
        // This reads mParallelThisFrame, not the setting, because beginFrame has already decided
        // whether the replay was posted.
        if (mParallelThisFrame)
            mThread.wait();
        else if (mReplayThisFrame)
            mThread.run(replayTask, this); // one processor: the replay runs now, before the present
        mInFlight = false;
        if (mReplayThisFrame) {
            for (u32 p = 0; p < kPasses; ++p)
                mPassProfile[p].setCounters(mReplayCounters[p]);
            mRenderFps = mReplayRate;
        }
    }
    mThread.run(presentTask, this);
    if (mPresentLost)
        mPending |= CHANGE_DEVICE_LOST;
    if (sShader::sInstance)
        sShader::sInstance->endFrame();
    // The sweep gets the index of the buffer whose replay has just ended.
    mElements->sweep(mBuffer ^ 1);
    mTextureHost.collect(false);
    if (mPending)
        runResetPath();
}

// Presents again outside a frame. A lost device becomes a pending change that the next endFrame
// hands to the reset path.
void sRender::represent()
{
    if (mInFlight)
        return; // a frame is under way; its own present comes soon
    mThread.run(presentTask, this);
    if (mPresentLost)
        mPending |= CHANGE_DEVICE_LOST;
}
