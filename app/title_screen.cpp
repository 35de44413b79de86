/*
 * Draws the title screen's layout and two lines of name text, all faded by mAlpha. Each frame, the
 * layout's entries get their own first-seen alpha scaled by mAlpha, and the text colours are
 * scaled the same way when drawn.
 */
#include "app/title_screen.h"

#include <algorithm>

#include "app/screen_draw.h"
#include "foundation/math_scalar.h"
#include "foundation/property.h"
#include "ui/font_text.h"

RK_REGISTER_CLASS(uTitleScreen, uScreen)

namespace {

u32 withAlpha(u32 color, f32 alpha)
{
    // Scales the colour's own alpha by the clamped factor and rounds: alpha 0xFF at 0.5 gives
    // 127.5 + 0.5, so 0x80.
    const u32 a = u32(rkTruncToS32(std::clamp(alpha, 0.0f, 1.0f) * f32(color >> 24) + 0.5f));
    return (color & 0x00FFFFFF) | a << 24;
}

} // namespace

uTitleScreen::uTitleScreen()
{
    const SprLayoutPaths paths{"TITLE", kPath, "menu\\title\\title", kPath};
    selectLayout(paths);
}

void uTitleScreen::firstFrame()
{
    mAlphas.clear();
    // The entries' alphas as loaded are kept because move overwrites them every frame; scaling the
    // stored value keeps repeated frames from fading further.
    for (u32 i = 0; i < entryCount(); ++i)
        mAlphas.push_back(entries()[i].color >> 24);
}

void uTitleScreen::move()
{
    uSprLayout::move();
    for (u32 i = 0; i < entryCount() && i < mAlphas.size(); ++i)
        entries()[i].color = withAlpha((entries()[i].color & 0x00FFFFFF) | mAlphas[i] << 24, mAlpha);
}

void uTitleScreen::endDraw(cTrans& trans)
{
    ScreenText name;
    name.text = "QUIVERTIDE";
    name.x = 640;
    name.y = 250;
    name.align = TEXT_ALIGN_CENTER;
    name.group = 2;
    name.size = 80;
    name.color = withAlpha(0xFFFFFFFF, mAlpha);
    name.outlineColor = withAlpha(0xFF0A3050, mAlpha);
    name.outlineWidth = 2;
    screenDrawText(trans, name);
    name.text = "BENCHMARK";
    name.y = 350;
    name.group = 1;
    name.size = 36;
    name.color = withAlpha(0xFF9FE0F0, mAlpha);
    name.outlineColor = withAlpha(0xFF000000, mAlpha);
    name.outlineWidth = 1;
    screenDrawText(trans, name);
}

void uTitleScreen::addProperties(RkPropertyList& list)
{
    uSprLayout::addProperties(list);
    list.add("mAlpha", RK_PT_F32, &mAlpha, this);
}
