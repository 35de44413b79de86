/*
 * Plays a frame's sorted command list on the device. begin resets the per-frame counters, drops
 * everything remembered by address and brings the render states back to their defaults. replay
 * walks the key entries and dispatches each record by kind, and end closes any open scene. Target
 * changes all go through bindTarget, which closes the scene, drops the cached pipeline, unbinds
 * the pixel sampler stages and binds colour, depth, scissor and viewport; draws and clears reopen
 * the scene on demand through ensureScene. The cached device state (mColor, mDepth, mBound and the
 * known-bit masks) is shared with the draw code and is cleared by invalidate and by the callback
 * path.
 */
#include "render/commands/trans_replay.h"

#include <algorithm>
#include <cstring>

#include "render/commands/trans_texture.h"

namespace {

// A rectangle from the origin to the surface's width and height; resolve clips its rectangles to
// it and bindTarget sends it as the scissor.
RdRect wholeOf(const RdSurface* surface) { return {0, 0, s32(surface->width()), s32(surface->height())}; }

// True when width or height is zero or negative; for example left 10 and right 10 is empty, and
// resolve then skips the copy.
bool empty(const RdRect& r) { return r.right <= r.left || r.bottom <= r.top; }

} // namespace

// The device is held by reference, so it must outlive the replay.
TransReplay::TransReplay(RdDevice& device) : mDevice(device) {}

void TransReplay::setSamplerStates(const ShaderSamplerState* table, u32 count)
{
    mSamplerTable = table;
    // A null table forces the count to zero, so bindSampler's slot test skips sampler states and
    // never reads the table.
    mSamplerCount = table ? count : 0;
}

void TransReplay::setPassEnabled(u32 pass, bool enabled)
{
    // Passes at or past PASS_COUNT are ignored; the mask holds one bit per pass, all set at
    // construction, and draw tests the bit of the current entry's pass.
    if (pass < PASS_COUNT)
        mPassEnabled = enabled ? mPassEnabled | 1u << pass : mPassEnabled & ~(1u << pass);
}

void TransReplay::invalidate()
{
    // The scene flag is dropped too, so the next draw or clear calls beginScene again, and every
    // state is sent afresh.
    mInScene = false;
    mBound = Bound::Unknown;
    mColor = mDepth = nullptr;
    mRenderKnown = 0;
    mSamplersKnown = 0;
    mTexturesKnown = 0;
    mClipKnown = 0;
    forgetPipeline();
}

// Forgets what is tied to the pipeline or remembered by address: the draw and blend words,
// viewport, geometry record, input layout, shaders, the register-to-data maps and the boolean
// registers. Render states, sampler states, textures and clip planes keep their own masks and
// survive this.
void TransReplay::forgetPipeline()
{
    mDrawKnown = mBlendKnown = false;
    mViewportKnown = false;
    mGeometry = nullptr;
    mInputKnown = false;
    mVertexShader = mPixelShader = nullptr;
    // Null means unknown; it never equals a bound parameter's address, so sendFloats and sendInts
    // send any register afterwards.
    std::fill(std::begin(mVertexFloat), std::end(mVertexFloat), nullptr);
    std::fill(std::begin(mPixelFloat), std::end(mPixelFloat), nullptr);
    std::fill(std::begin(mVertexInt), std::end(mVertexInt), nullptr);
    std::fill(std::begin(mPixelInt), std::end(mPixelInt), nullptr);
    mBoolsKnown = 0;
}

void TransReplay::begin(const TransReplayTargets& targets)
{
    mTargets = targets;
    // Counters cover one frame; mPass points at pass 0 until replay picks each entry's pass.
    std::memset(mCounters, 0, sizeof mCounters);
    mPass = &mCounters[0];
    mDepthOnly = false;
    // The device is the replay's own from frame to frame, so its state values still hold; but
    // anything remembered by address may name memory that now holds something else.
    mBound = Bound::Unknown;
    mColor = mDepth = nullptr;
    mTexturesKnown = 0;
    forgetPipeline();
    // mRenderKnown survives begin, so setRenderState sends only the defaults that differ from the
    // last value sent, or that were never sent.
    for (u32 s = 0; s < u32(RdRenderState::Count); ++s)
        setRenderState(RdRenderState(s), rdDefaultRenderState(RdRenderState(s)));
}

// Only the scene is closed; the cached state carries over to the next frame's begin.
void TransReplay::end() { endScene(); }

void TransReplay::ensureScene()
{
    // Called before each clear and draw, so a scene opens only when something is drawn; bindTarget
    // and callbacks may close it again.
    if (!mInScene) {
        rdCheck(mDevice.beginScene(), "beginScene()");
        mInScene = true;
    }
}

void TransReplay::endScene()
{
    if (mInScene) {
        rdCheck(mDevice.endScene(), "endScene()");
        mInScene = false;
    }
}

void TransReplay::replay(const u8* frameBase, const TransKeyEntry* entries, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        // The pass comes from each entry's key, folded into range by the modulo. It selects the
        // counters this record adds to and the enable bit draw tests.
        mPass = &mCounters[transKeyPass(entries[i].key) % PASS_COUNT];
        ++mPass->command;
        // Each entry holds the record's offset from frameBase; the record's kind field decides
        // which record type it is read as.
        replayRecord(*reinterpret_cast<const TransRecord*>(frameBase + entries[i].record));
    }
}

void TransReplay::replayRecord(const TransRecord& record)
{
    switch (record.kind) {
    case TRANS_SCISSOR: {
        auto& r = reinterpret_cast<const TransScissorRecord&>(record);
        // Rectangles with right below left or bottom above top are dropped; one with equal edges
        // is still sent.
        if (r.rect.right >= r.rect.left && r.rect.bottom >= r.rect.top)
            rdCheck(mDevice.setScissorRect(r.rect), "setScissorRect()");
        break;
    }
    case TRANS_RENDER_STATE: {
        auto& r = reinterpret_cast<const TransRenderStateRecord&>(record);
        // Indices at or past Count are dropped, which keeps the mRenderStates index in range.
        if (r.state < u32(RdRenderState::Count)) {
            setRenderState(RdRenderState(r.state), r.value);
            // The words no longer describe the device: the next draw compares state by state.
            mDrawKnown = mBlendKnown = false;
        }
        break;
    }
    case TRANS_DRAW:
    case TRANS_DRAW_INDEXED:
    case TRANS_DRAW_CALLBACK:
        draw(reinterpret_cast<const TransDrawRecord&>(record));
        break;
    case TRANS_TARGET:
        setTarget(reinterpret_cast<const TransTargetRecord&>(record));
        break;
    case TRANS_CLEAR:
        clear(reinterpret_cast<const TransClearRecord&>(record));
        break;
    case TRANS_RESOLVE:
        resolve(reinterpret_cast<const TransResolveRecord&>(record));
        break;
    case TRANS_DEPTH_ONLY:
        // Depth-only changes what setDrawState derives from a word, so the cached word must be
        // compared again.
        mDepthOnly = reinterpret_cast<const TransDepthOnlyRecord&>(record).on != 0;
        mDrawKnown = false;
        break;
    case TRANS_CALLBACK:
        callback(reinterpret_cast<const TransCallbackRecord&>(record));
        break;
    case TRANS_CLIP_PLANE: {
        auto& r = reinterpret_cast<const TransClipPlaneRecord&>(record);
        // setClipPlane ignores indices at or past RD_CLIP_PLANES.
        setClipPlane(r.index, r.plane);
        break;
    }
    case TRANS_FRAME_END:
        setBackBuffer();
        break;
    default: // no operation, markers
        break;
    }
}

// ---- targets

void TransReplay::bindTarget(RdSurface* color, bool depth)
{
    // The scene is closed before the target changes, and the next draw or clear opens a new one,
    // so each target gets its own scene, as the target-record test expects.
    endScene();
    forgetPipeline();
    // A texture about to be drawn into must not stay bound for reading.
    for (u32 stage = 0; stage < RD_PIXEL_SAMPLERS; ++stage)
        setTexture(stage, nullptr);
    mColor = color;
    mDepth = nullptr;
    // A null colour leaves the device targets as they were; the null mColor then makes draws,
    // clears and resolves return early.
    if (!color)
        return;
    rdCheck(mDevice.setRenderTarget(0, color), "setRenderTarget(0)");
    // Only target 0 is drawn into; the other targets are set to null.
    for (u32 i = 1; i < RD_RENDER_TARGETS; ++i)
        rdCheck(mDevice.setRenderTarget(i, nullptr), "setRenderTarget(i)");
    if (depth) {
        // A depth surface fits when it is at least the colour's size and has the same sample
        // count. The multisample surface is tried first, then the shared one, and if neither fits
        // the target has no depth. For example, a 32x32 colour with a 64x64 shared depth of equal
        // sample count gets the shared depth.
        auto fits = [color](RdSurface* surface) {
            return surface && surface->width() >= color->width() && surface->height() >= color->height() &&
                   surface->samples() == color->samples();
        };
        if (fits(mTargets.multisampleDepth))
            mDepth = mTargets.multisampleDepth;
        else if (fits(mTargets.sharedDepth))
            mDepth = mTargets.sharedDepth;
    }
    // Sent even when null, so an earlier target's depth surface does not stay bound.
    rdCheck(mDevice.setDepthStencilSurface(mDepth), "setDepthStencilSurface()");
    RdRect whole = wholeOf(color);
    rdCheck(mDevice.setScissorRect(whole), "setScissorRect()");
    // Target 0 puts the viewport over the whole target.
    mViewport = {0, 0, color->width(), color->height(), 0.0f, 1.0f};
    // Marking it known lets setViewport skip a full-target viewport without a device call.
    mViewportKnown = true;
}

void TransReplay::setTarget(const TransTargetRecord& record)
{
    // A record equal to the bound one (by sameAs) skips the rebind, so the scene and the texture
    // stages stay as they are. After the back buffer or an unknown binding, the target is always
    // rebound.
    if (mBound == Bound::Record && mTarget.sameAs(record))
        return;
    // A record without a colour texture draws into the render system's colour surface.
    RdSurface* color = mTargets.colorSurface;
    // For a device texture, a level at or past its level count, or a volume texture, yields null
    // and nothing is drawn. Cube faces are taken modulo 6; other textures use the first face.
    if (record.color && transIsDeviceTexture(record.color)) {
        RdTexture* texture = transDeviceTexture(record.color);
        const bool cube = texture->type() == RdResourceType::CubeTexture;
        color = record.level < texture->levelCount() && texture->type() != RdResourceType::VolumeTexture
                    ? texture->surface(record.level, cube ? RdCubeFace(record.face % 6) : RdCubeFace::PositiveX)
                    : nullptr;
    } else if (record.color)
        color = static_cast<cTrans::TextureBase*>(record.color)
                    ->surface(mTargets.copyIndex, record.level, RdCubeFace(record.face % 6));
    bindTarget(color, record.depth != 0);
    mBound = Bound::Record;
    mTarget = record;
    // draw halves viewports while this is set.
    mHalfSize = record.halfSize != 0;
}

void TransReplay::setBackBuffer()
{
    // The back buffer has no depth; setting mBound to BackBuffer makes the next target record
    // rebind even if it equals the last one.
    bindTarget(mTargets.backBuffer, false);
    mBound = Bound::BackBuffer;
    mHalfSize = false;
}

// ---- clears, copies, callbacks

void TransReplay::clear(const TransClearRecord& record)
{
    if (!mColor)
        return;
    // Only the three known bits pass, and without a depth surface only the target bit remains:
    // target, depth and stencil become target alone, and a depth-only clear becomes zero and is
    // skipped.
    u32 flags = record.flags & (RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL);
    if (!mDepth) // a target without depth clears its colour only
        flags &= RD_CLEAR_TARGET;
    if (!flags)
        return;
    // The viewport is set to the whole target so the clear covers it, as the half-size test
    // expects; the cache then makes the next draw send its own viewport.
    setViewport({0, 0, mColor->width(), mColor->height(), 0.0f, 1.0f});
    ensureScene();
    // With a rect count of zero, null is passed in place of the record's rectangles.
    rdCheck(mDevice.clear(record.rectCount, record.rectCount ? record.rects : nullptr, flags, record.color, record.z,
                          record.stencil),
            "clear()");
    ++mPass->clear;
}

void TransReplay::resolve(const TransResolveRecord& record)
{
    if (!mColor || !record.dest)
        return;
    RdSurface* dest = static_cast<cTrans::TextureBase*>(record.dest)
                          ->surface(mTargets.copyIndex, record.level, RdCubeFace(record.face % 6));
    // A missing destination or one equal to the current target is skipped.
    if (!dest || dest == mColor)
        return;
    // Unless the record asks for the whole surface, each rectangle is clipped to its surface: a
    // 0,0 to 100,100 source on a 64x64 target becomes 0,0 to 64,64.
    RdRect from = record.wholeSource ? wholeOf(mColor) : record.source.intersected(wholeOf(mColor));
    RdRect to = record.wholeDest ? wholeOf(dest) : record.destRect.intersected(wholeOf(dest));
    if (empty(from) || empty(to))
        return;
    // Same-size copies use point filtering and resized ones linear, for example a 64x64 source
    // into 32x32.
    bool scaled = from.width() != to.width() || from.height() != to.height();
    rdCheck(mDevice.stretchRect(mColor, &from, dest, &to, scaled ? RdStretchFilter::Linear : RdStretchFilter::Point),
            "stretchRect()");
    ++mPass->resolve;
}

void TransReplay::callback(const TransCallbackRecord& record)
{
    // The record can ask for the scene to be closed before its function runs.
    if (record.endScene)
        endScene();
    record.function(mDevice, record.a, record.b);
    // The function may have changed any state; it leaves the targets as it found them.
    Bound bound = mBound;
    RdSurface* color = mColor;
    RdSurface* depth = mDepth;
    bool inScene = mInScene;
    // After invalidate, the target binding and scene flag are put back. The next draw therefore
    // sends every state again but neither rebinds the target nor reopens a scene that is still
    // open. If endScene ran above, the saved flag is already false.
    invalidate();
    mBound = bound;
    mColor = color;
    mDepth = depth;
    mInScene = inScene;
}
