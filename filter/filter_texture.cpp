/*
 * Keeps one filter texture and remakes it only when the render system, size or format changes. get
 * releases the old texture before taking one from the pool or creating its own. It records which
 * render system the texture came from, so release returns pool textures only to that same, still
 * current system.
 */
#include "filter/filter_texture.h"

#include <algorithm>
#include <cmath>

#include "render/render_system.h"

cTrans::Texture* FilterTexture::get(u32 width, u32 height, RdFormat format, bool* fresh)
{
    if (fresh)
        *fresh = false;
    sRender* render = sRender::sInstance;
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    // Sizes are raised to 1 before the comparison, so asking for 0 x 0 twice reuses the 1 x 1
    // texture.
    if (mTexture && mRender == render && mWidth == width && mHeight == height && mFormat == format)
        return mTexture;
    // The old texture goes back even when no new one can be had.
    release();
    if (!render)
        return nullptr;
    const u32 flags = cTrans::Element::FLAG_RENDER_TARGET;
    mTexture = mKind == POOL ? render->getTempTexture(mPool, mName, width, height, 1, format, flags)
                             : cTrans::Texture::create(render->elements(), width, height, 1, format, flags);
    // On failure the recorded description stays stale, but mTexture is null, so the next call
    // tries again.
    if (!mTexture)
        return nullptr;
    mRender = render;
    mWidth = width;
    mHeight = height;
    mFormat = format;
    if (fresh)
        *fresh = true;
    return mTexture;
}

cTrans::Texture* FilterTexture::getScaled(f32 ratio, RdFormat format, bool* fresh)
{
    sRender* render = sRender::sInstance;
    if (!render)
        return nullptr;
    // Example: render 1280 x 720 at ratio 0.25 gives 320 x 180; a side that floors to 0 becomes 1.
    const u32 w = u32(std::max(1.0f, std::floor(f32(render->renderWidth()) * ratio)));
    const u32 h = u32(std::max(1.0f, std::floor(f32(render->renderHeight()) * ratio)));
    return get(w, h, format, fresh);
}

void FilterTexture::release()
{
    if (!mTexture)
        return;
    // The pool keeps its entries only while its render system lives; after that the texture is
    // just ours to let go.
    if (mKind == POOL && mRender && mRender == sRender::sInstance)
        mRender->releaseTempTexture(mTexture, mPool, mName);
    else
        mTexture->release();
    mTexture = nullptr;
    mRender = nullptr;
}
