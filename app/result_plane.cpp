/*
 * Draws the set texture as one untinted, alpha-blended quad over the whole screen in the SCREEN
 * pass, with no depth test, sorted at kBackmost plus mOtz.
 */
#include "app/result_plane.h"

#include "app/screen_draw.h"
#include "render/prim_system.h"
#include "render/textures/texture_resource.h"
#include "render/trans_draw_context.h"

RK_REGISTER_CLASS(uResultPlane, cUnit)

namespace {
constexpr u32 kBackmost = 63 * 64 * 64; // behind the layouts' lowest priority
}

uResultPlane::uResultPlane() { screenUnitSetup(*this); }

void uResultPlane::draw(cDrawContext& context)
{
    sPrim* prim = sPrim::sInstance;
    // Nothing is drawn without the primitive system or before a texture with a device texture is
    // set.
    if (!prim || !mpTexture || !mpTexture->deviceTexture())
        return;
    PrimBuilder& builder = prim->begin(transOf(context), PASS_SCREEN, kBackmost + mOtz);
    PrimTextureSet set;
    set.base.device = mpTexture->deviceTexture();
    builder.setTextures(set);
    builder.sprite(0.0f, 0.0f, f32(prim->mScreenSize[0]), f32(prim->mScreenSize[1]), 0xFFFFFFFF,
                   primState(PRIM_QUAD, PRIM_BLEND_ALPHA, PRIM_STATE_SCREEN), PRIM_FLAG_NO_DEPTH_TEST);
}
