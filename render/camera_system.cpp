/*
 * A system owning kViewports viewports that turns the render size and camera state into each
 * viewport's matrices and shader fog settings. move() runs first each frame: it reads the render
 * size, works out the sub-pixel jitter, lays out every viewport, updates the active ones and looks
 * up the fog parameter slots. setupViewport() later writes one viewport's region, matrices and fog
 * into a cTrans recorder; recorder 0 also records the scene's start: target, scissor and clears.
 * The query methods depend on the sizes move() last stored.
 */
#include "render/camera_system.h"

#include <cmath>

#include "foundation/main_system.h"
#include "foundation/property.h"
#include "render/camera_unit.h"
#include "render/commands/trans.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/textures/render_target_texture.h"

RK_REGISTER_CLASS(sCamera, cSystem)

sCamera::sCamera()
{
    for (u32 i = 0; i < kViewports; ++i) {
        // Each viewport keeps its own index.
        mViewport[i].mNo = u8(i);
        mViewport[i].reset();
    }
}

void sCamera::cleanup()
{
    for (Viewport& v : mViewport)
        v.reset();
}

void sCamera::setSubPixelOffset(f32 x, f32 y)
{
    // Offsets that are not finite become 0, so a NaN never reaches the projection.
    mSubPixelX = std::isfinite(x) ? x : 0.0f;
    mSubPixelY = std::isfinite(y) ? y : 0.0f;
}

void sCamera::setCaptureBlur(f32 viewBlur, f32 worldBlur)
{
    // Negative or non-finite blur amounts become 0; the world blur is also forwarded to the shader
    // system when one exists.
    mViewBlur = std::isfinite(viewBlur) && viewBlur > 0.0f ? viewBlur : 0.0f;
    mWorldBlur = std::isfinite(worldBlur) && worldBlur > 0.0f ? worldBlur : 0.0f;
    if (sShader* shaders = sShader::sInstance)
        shaders->mJointBlend = mWorldBlur;
}

void sCamera::move()
{
    sRender* render = sRender::sInstance;
    if (render) {
        // Without a render system the sizes of the last move stay.
        mRenderWidth = render->renderWidth();
        mRenderHeight = render->renderHeight();
    }
    f32 x = mSubPixelX, y = mSubPixelY;
    // The two-frame anti-aliasing mode shifts every other frame by half a pixel.
    if (render && render->msaaMode() == RENDER_MSAA_DF2X && render->bufferIndex() == 0) {
        // For example, an offset of (0.25, 0) becomes (-0.25, 0.5) on frames of buffer 0.
        x -= 0.5f;
        y += 0.5f;
    }
    // While the world stands still (paused, or between the world steps of a capture) the
    // previous matrices stay those of the last step, like the skinning matrices do.
    const bool still = mPause || (sMain::sInstance && !sMain::sInstance->unitsMove());
    // Every viewport is laid out, but only active ones are updated.
    for (Viewport& v : mViewport) {
        v.layout(mRenderWidth, mRenderHeight);
        if (v.mActive)
            v.update(mRenderWidth, mRenderHeight, x, y, still, mViewBlur);
    }
    if (sShader* shaders = sShader::sInstance) {
        shaders->mCameraPause = mPause;
        // Looked up on each move; -1 means absent, and setupViewport writes fog only to slots of 0
        // or more.
        mFogParamSlot = shaders->parameterSlot("gLwFogParam");
        mFogColorSlot = shaders->parameterSlot("gLwFogColor");
    } else {
        mFogParamSlot = mFogColorSlot = -1;
    }
}

bool sCamera::viewportActive(u32 index) const
{
    if (index >= kViewports)
        return false;
    const Viewport& v = mViewport[index];
    if (!v.drawable(mRenderWidth, mRenderHeight))
        return false;
    // Main-screen viewports draw to the screen; any other one needs a render target that has a
    // device texture.
    return (v.mAttr & Viewport::ATTR_MAIN_SCREEN) || (v.renderTarget() && v.renderTarget()->deviceTexture());
}

bool sCamera::viewportScreenRegion(u32 index, RdRect* region) const
{
    // Only main-screen viewports have a region on the screen.
    if (!viewportActive(index) || !(mViewport[index].mAttr & Viewport::ATTR_MAIN_SCREEN))
        return false;
    *region = mViewport[index].drawRegion(mRenderWidth, mRenderHeight);
    return true;
}

u32 sCamera::viewportImageRequests(u32 index) const
{
    if (index >= kViewports || !sRender::sInstance)
        return 0;
    return mViewport[index].imageRequests(sRender::sInstance->frameCount());
}

void sCamera::setupViewport(u32 index, cTrans& trans)
{
    if (index >= kViewports)
        return;
    const Viewport& v = mViewport[index];
    const RdRect region = v.drawRegion(mRenderWidth, mRenderHeight);
    // The draw region in whole pixels, with depth from 0 to 1.
    trans.setViewport({u32(region.left), u32(region.top), u32(region.width()), u32(region.height()), 0.0f, 1.0f});
    trans.setCamera({v.view(), v.projection(), v.previousView(), v.previousProjection()});
    if (mFogParamSlot >= 0 && v.fogActive()) {
        // The third value is 1 / (end - start); when end equals start it is not finite and the fog
        // parameters are not written.
        const f32 fog[4] = {v.mFogStart, v.mFogEnd, 1.0f / (v.mFogEnd - v.mFogStart), 0.0f};
        if (std::isfinite(fog[2]))
            trans.setFloats(u32(mFogParamSlot), fog, 1);
    }
    if (mFogColorSlot >= 0)
        trans.setFloats(u32(mFogColorSlot), &v.mFogColor.x, 1);
    // Only recorder 0 records the scene's start.
    if (trans.index() != 0)
        return;
    // The scene's start, once for all recorders.
    trans.setPass(PASS_BEGIN);
    cTrans::Target target;
    if (!(v.mAttr & Viewport::ATTR_MAIN_SCREEN))
        target.deviceColor = v.renderTarget() ? v.renderTarget()->deviceTexture() : nullptr;
    trans.recordTarget(target);
    trans.recordScissor(region);
    u32 clears = 0;
    if (v.mAttr & Viewport::ATTR_CLEAR_COLOR)
        clears |= RD_CLEAR_TARGET;
    if (v.mAttr & Viewport::ATTR_CLEAR_DEPTH)
        clears |= RD_CLEAR_DEPTH | RD_CLEAR_STENCIL;
    if (clears)
        trans.recordClear(clears, v.mClearColor, v.mClearZ, v.mClearStencil, &region, 1);
}

void sCamera::addProperties(RkPropertyList& list)
{
    list.add("mBlankColor", RK_PT_COLOR, &mBlankColor, this);
    list.add("mPause", RK_PT_BOOL, &mPause, this);
    list.addGroup("Viewport");
    list.addArray("mViewport", RK_PT_CLASS, 0, this, mViewport, kViewports);
    list.addGroupEnd();
}
