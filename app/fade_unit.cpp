/*
 * Draws a full-screen quad whose alpha a fade timer drives. set chooses the type, resets the
 * timer, picks the starting colour and records the render size. move advances the timer each frame
 * in 1/60 s units and rewrites the alpha byte of mColor. draw skips a fully transparent colour and
 * otherwise emits one oversized quad in the viewport's last pass. A finished fade kills itself
 * when setDeleteWhenDone was turned on.
 */
#include "app/fade_unit.h"

#include <algorithm>

#include "foundation/main_system.h"
#include "foundation/math_scalar.h"
#include "foundation/property.h"
#include "render/prim_system.h"
#include "render/render_system.h"
#include "render/trans_draw_context.h"

RK_REGISTER_CLASS(uFade, cUnit)

uFade::uFade()
{
    setDrawable(true);
    setTransFlag(true);
    setTransView(0xFF);
    setTransMode(0xFF);
}

void uFade::set(u32 type, f32 duration, u32 color)
{
    mType = type;
    mDuration = duration;
    switch (type) {
    // Each preset fixes the starting colour: a fade in starts opaque and a fade out starts
    // transparent. Only TYPE_FIXED takes the caller's colour.
    case TYPE_IN_FROM_BLACK: mColor = 0xFF000000; break;
    case TYPE_OUT_TO_BLACK: mColor = 0x00000000; break;
    case TYPE_IN_FROM_WHITE: mColor = 0xFFFFFFFF; break;
    case TYPE_OUT_TO_WHITE: mColor = 0x00FFFFFF; break;
    default: mColor = color; break;
    }
    mTimer = 0.0f;
    mDone = false;
    if (sRender* render = sRender::sInstance) {
        mSize[0] = s32(render->renderWidth());
        mSize[1] = s32(render->renderHeight());
    }
}

void uFade::move()
{
    if (!mDone) {
        // Dividing the delta by the frame rate and multiplying by 60 makes mTimer count in 1/60 s.
        // At 30 fps a delta of 1 adds 2. Without a main system or a positive rate, 30 fps is
        // assumed.
        const f32 fps = sMain::sInstance && sMain::sInstance->mFps > 0.0f ? sMain::sInstance->mFps : 30.0f;
        mTimer += mDeltaTime / fps * 60.0f;
        if (mTimer >= mDuration) {
            mTimer = mDuration;
            mDone = true;
        }
    }
    // A zero duration counts as full progress (f = 1). Example: timer 30 of 60 gives f 0.5 and
    // rising 127, so a fade out has alpha 127 and a fade in has 128.
    const f32 f = mDuration > 0.0f ? mTimer / mDuration : 1.0f;
    const u32 rising = u32(rkTruncToS32(std::clamp(f * 255.0f, 0.0f, 255.0f)));
    u32 alpha = mColor >> 24;
    switch (mType) {
    case TYPE_OUT_TO_BLACK:
    // Once done, the alpha is pinned to its end value instead of the computed one.
    case TYPE_OUT_TO_WHITE: alpha = mDone ? 255 : rising; break;
    case TYPE_IN_FROM_BLACK:
    case TYPE_IN_FROM_WHITE: alpha = mDone ? 0 : 255 - rising; break;
    default: break;
    }
    // The RGB bytes are kept and only the alpha byte is replaced; TYPE_FIXED keeps the alpha it
    // already had.
    mColor = (mColor & 0x00FFFFFF) | alpha << 24;
    if (mDone && mDeleteWhenDone)
        kill();
}

void uFade::draw(cDrawContext& context)
{
    sPrim* prim = sPrim::sInstance;
    // An alpha of 0 draws nothing, so a cleared or finished fade in costs no primitive.
    if ((mColor >> 24) == 0 || !prim)
        return;
    // The last pass of the viewport's scene, so the fade also covers the screens' texts.
    PrimBuilder& builder = prim->begin(transOf(context), PASS_END, mOtz);
    // Three screens wide and high: whatever way the virtual screen lies on the viewport, the
    // viewport is covered.
    const f32 width = f32(prim->mScreenSize[0]), height = f32(prim->mScreenSize[1]);
    builder.sprite(-width, -height, 3.0f * width, 3.0f * height, mColor, primState(PRIM_QUAD, PRIM_BLEND_ALPHA, PRIM_STATE_SCREEN),
                   PRIM_FLAG_NO_DEPTH_TEST);
}

void uFade::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    list.add("mColor", RK_PT_U32, &mColor, this);
    list.add("mOtz", RK_PT_U32, &mOtz, this);
    list.add("mTimer", RK_PT_F32, &mTimer, this);
    list.add("mType", RK_PT_U32, &mType, this);
}
