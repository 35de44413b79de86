/*
 * Keeps the ring of float render targets and the two system-memory textures of the readback, made
 * on first use for the current renderer. target gives each frame its ring slot. recordCopy queues,
 * on the rendering thread, a copy of the previous frame's slot into system texture frame & 1 and
 * notes that frame in mCopiedFrame. read locks the texture noted two frames earlier, but only once
 * that note matches. release drops every texture, and is also used when the renderer changes.
 */
#include "filter/luminance_readback.h"

#include <cstring>

#include "filter/filter_draw.h"
#include "render/render_system.h"

void LuminanceReadback::release()
{
    for (cTrans::Texture*& t : mRing) {
        if (t)
            t->release();
        t = nullptr;
    }
    for (cTrans::Texture*& t : mSystem) {
        if (t)
            t->release();
        t = nullptr;
    }
    // ~0u means no copy is noted, so read fails for that texture until recordCopy succeeds into
    // it.
    mCopiedFrame[0] = mCopiedFrame[1] = ~0u;
    mRender = nullptr;
}

cTrans::Texture* LuminanceReadback::target(u32 frame, FilterDraw& draw)
{
    sRender* render = sRender::sInstance;
    if (!render)
        return nullptr;
    // Textures made by another renderer are dropped and made again for this one.
    if (mRender != render)
        release();
    if (!mRing[0]) {
        mRender = render;
        TransElementRegistry& elements = render->elements();
        for (cTrans::Texture*& t : mRing)
            t = cTrans::Texture::create(elements, kValues, 1, 1, RdFormat::R32F, cTrans::Element::FLAG_RENDER_TARGET);
        for (cTrans::Texture*& t : mSystem)
            t = cTrans::Texture::create(elements, kValues, 1, 1, RdFormat::R32F, cTrans::Element::FLAG_SYSTEM_MEMORY);
        for (cTrans::Texture* t : mRing)
            if (t) {
                draw.toWholeTexture(t);
                draw.clear(0x00000000);
            }
    }
    // Null while any ring target is missing, so callers only get a slot from a complete ring.
    for (cTrans::Texture* t : mRing)
        if (!t)
            return nullptr;
    return mRing[frame % kRing];
}

void LuminanceReadback::recordCopy(u32 frame, cTrans& trans)
{
    // The slot the previous frame drew into: frame 5 copies slot 0, and frame 0 copies slot 3.
    cTrans::Texture* source = mRing[(frame + kRing - 1) % kRing];
    cTrans::Texture* dest = mSystem[frame & 1];
    if (!source || !dest)
        return;
    // The callback's textures are not named by any record: mark them used by this frame, so they
    // live until it has been replayed.
    source->markUsed(trans.frameBuffer());
    dest->markUsed(trans.frameBuffer());
    // The frame is noted only when the callback was actually recorded, so read never expects a
    // copy that will not run.
    if (trans.recordCallback(&LuminanceReadback::copy, source, dest, false))
        mCopiedFrame[frame & 1] = frame;
}

void LuminanceReadback::copy(RdDevice& device, void* source, void* dest)
{
    auto* from = static_cast<cTrans::Texture*>(source);
    auto* to = static_cast<cTrans::Texture*>(dest);
    RdSurface* s = from->surface(0, 0);
    RdSurface* d = to->surface(0, 0);
    if (s && d)
        rdCheck(device.getRenderTargetData(s, d), "getRenderTargetData(luminance)");
}

bool LuminanceReadback::read(u32 frame, f32 (&out)[kValues]) const
{
    // Frame 7 reads system texture 1, which was filled by the copy recorded in frame 5.
    const u32 copied = frame - 2;
    cTrans::Texture* t = mSystem[copied & 1];
    if (!t || mCopiedFrame[copied & 1] != copied)
        return false;
    RdTexture* texture = t->deviceTexture();
    RdLockedRect locked{};
    if (!texture || texture->lockRect(0, &locked, RD_LOCK_READ_ONLY) != RdResult::Ok)
        return false;
    // Copies all kValues floats, one per viewport; the texture has a single row, so the row pitch
    // does not matter.
    std::memcpy(out, locked.bits, sizeof out);
    texture->unlock(0);
    return true;
}
