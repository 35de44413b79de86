/*
 * Places texts and images given in layout pixels from a corner with ReferenceScreen::place, then
 * draws them through the font system or the primitive batcher. It also maps the mouse cursor from
 * output pixels back to layout or reference pixels. The drawing and cursor functions return false,
 * draw nothing or give (-1, -1) when the system they need is missing.
 */
#include "app/screen_draw.h"

#include "input/mouse.h"
#include "render/commands/trans.h"
#include "render/prim_system.h"
#include "render/render_system.h"
#include "render/textures/texture_resource.h"
#include "scene/unit.h"
#include "ui/font_system.h"

f32 screenFontSize(const ReferenceScreen& screen, u16 group, f32 size)
{
    // A size of 0 asks for the group's font height; without the font system it stays 0.
    f32 s = size;
    if (s == 0.0f && sFont::sInstance)
        s = f32(sFont::sInstance->group(group).mFontHeight);
    return s * screen.imageScale();
}

bool screenDrawText(cTrans& trans, const ScreenText& t)
{
    sFont* fonts = sFont::sInstance;
    if (!fonts || !t.text)
        return false;
    const RdViewport viewport = trans.viewport();
    const ReferenceScreen screen(viewport.width, viewport.height);
    TextStyle style = initTextStyle(t.outlineWidth != 0, TEXT_LINE_BREAK, t.align, 0);
    style.outlineColor = t.outlineColor;
    // The style gets width 1 even when outlineWidth is 0, but initTextStyle was then told to draw
    // no outline.
    style.outlineWidth = t.outlineWidth ? t.outlineWidth : 1;
    const f32 size = screenFontSize(screen, t.group, t.size);
    // The anchor measures in layout pixels; the font draws in output pixels.
    const f32 toLayout = screen.scaled() ? f32(ReferenceScreen::kWidth) / f32(viewport.width) : 1.0f;
    f32 width = t.boxWidth;
    f32 height = size * toLayout;
    // The text is measured only when it is right-anchored with no box width, since only then does
    // its width move the start point.
    if (width == 0.0f && (t.anchor & ReferenceScreen::ANCHOR_RIGHT)) {
        const sFont::Size measured = fonts->measureText(t.text, t.group, style, size, size);
        width = f32(measured.width) * toLayout;
    }
    const ReferenceScreen::Point at = screen.place(t.x, t.y, width, height, t.anchor);
    const sFont::Size drawn =
        fonts->drawText(t.text, trans, at.x, at.y, kScreenTextPriority, t.color, t.group, style, size, size);
    // A drawn width of 0 is taken to mean nothing was drawn.
    return drawn.width != 0;
}

void screenDrawImage(cTrans& trans, rTexture* texture, f32 x, f32 y, u32 anchor, u32 sortValue)
{
    sPrim* prim = sPrim::sInstance;
    // Textures of zero width are skipped along with missing ones.
    if (!prim || !texture || !texture->deviceTexture() || texture->width() == 0)
        return;
    const RdViewport viewport = trans.viewport();
    const ReferenceScreen screen(viewport.width, viewport.height);
    const ReferenceScreen::Point size = screen.imageSize(f32(texture->width()), f32(texture->height()));
    const f32 toLayout = screen.scaled() ? f32(ReferenceScreen::kWidth) / f32(viewport.width) : 1.0f;
    const ReferenceScreen::Point at = screen.place(x, y, size.x * toLayout, size.y * toLayout, anchor);
    // The batcher's screen quads are in virtual-screen pixels.
    const sPrim::ScreenFit fit = prim->screenFit(f32(viewport.width), f32(viewport.height));
    PrimBuilder& builder = prim->begin(trans, PASS_SCREEN, sortValue);
    PrimTextureSet set;
    set.base.device = texture->deviceTexture();
    builder.setTextures(set);
    // The placed point and size go from output pixels to virtual-screen pixels by taking off the
    // fit's offset and dividing by its scale.
    builder.sprite((at.x - fit.offsetX) / fit.scaleX, (at.y - fit.offsetY) / fit.scaleY, size.x / fit.scaleX,
                   size.y / fit.scaleY, 0xFFFFFFFF, primState(PRIM_QUAD, PRIM_BLEND_ALPHA, PRIM_STATE_SCREEN),
                   PRIM_FLAG_NO_DEPTH_TEST);
}

ReferenceScreen screenOutput()
{
    const sRender* render = sRender::sInstance;
    // Without a render system the reference size itself is the output, so layout and output pixels
    // coincide.
    return render ? ReferenceScreen(render->renderWidth(), render->renderHeight())
                  : ReferenceScreen(ReferenceScreen::kWidth, ReferenceScreen::kHeight);
}

ReferenceScreen::Point screenCursorLayout()
{
    const sMouse* mouse = sMouse::sInstance;
    if (!mouse)
        return {-1.0f, -1.0f};
    const ReferenceScreen screen = screenOutput();
    // On an unscaled output the cursor is already in layout pixels.
    if (!screen.scaled())
        return {f32(mouse->mCursorX), f32(mouse->mCursorY)};
    return {f32(mouse->mCursorX) * f32(ReferenceScreen::kWidth) / f32(screen.width()),
            f32(mouse->mCursorY) * f32(ReferenceScreen::kHeight) / f32(screen.height())};
}

ReferenceScreen::Point screenCursorReference()
{
    const sMouse* mouse = sMouse::sInstance;
    if (!mouse)
        return {-1.0f, -1.0f};
    const ReferenceScreen screen = screenOutput();
    // Unlike screenCursorLayout this always scales, stretching each axis on its own to kWidth by
    // kHeight.
    return {f32(mouse->mCursorX) * f32(ReferenceScreen::kWidth) / f32(screen.width()),
            f32(mouse->mCursorY) * f32(ReferenceScreen::kHeight) / f32(screen.height())};
}

bool screenLeftClick()
{
    const sMouse* mouse = sMouse::sInstance;
    return mouse && mouse->mButtons.isTriggered(0);
}

void screenUnitSetup(cUnit& unit)
{
    unit.setDrawable(true);
    unit.setTransFlag(true);
    unit.setTransView(1);
    unit.setTransMode(0xFF);
}

bool screenClickedIn(const f32 (&area)[4])
{
    if (!screenLeftClick())
        return false;
    const ReferenceScreen::Point at = screenCursorLayout();
    // Points on the edges count as inside.
    return at.x >= area[0] && at.x <= area[2] && at.y >= area[1] && at.y <= area[3];
}
