/*
 * Runs the start menu screen: on the first frame it looks up the choice sprites, and each move
 * takes the cursor from the arrow keys, mouse hover or a click. Enter or a click on a choice
 * decides, and the highlight shows through sprite numbers. endDraw then writes each visible
 * choice's caption centred on it, scaled with the viewport.
 */
#include "app/start_menu.h"

#include <algorithm>
#include <cstdio>

#include "app/game_area.h"
#include "app/screen_draw.h"
#include "foundation/property.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/virtual_keys.h"
#include "render/commands/trans.h"
#include "ui/font_system.h"
#include "ui/font_text.h"

RK_REGISTER_CLASS(uStartMenu, uScreen)

namespace {

// False when no keyboard system exists.
bool keyPressed(u8 key) { return sKeyboard::sInstance && sKeyboard::sInstance->isTriggered(key); }
bool keyRepeated(u8 key) { return sKeyboard::sInstance && sKeyboard::sInstance->isRepeated(key); }
bool mouseMoved()
{
    const sMouse* mouse = sMouse::sInstance;
    return mouse && (mouse->mMoveX != 0 || mouse->mMoveY != 0);
}

} // namespace

uStartMenu::uStartMenu() { selectLayout(3); }

void uStartMenu::firstFrame()
{
    for (u32 i = 0; i < kChoices; ++i) {
        // Fits "sel" plus up to four digits and the terminator; a missing entry stays null and is
        // skipped everywhere.
        char name[8];
        std::snprintf(name, sizeof name, "sel%u", i);
        mpSelection[i] = findEntry(name);
    }
}

s32 uStartMenu::choiceUnderCursor() const
{
    const ReferenceScreen::Point at = screenCursorReference();
    for (u32 i = 0; i < kChoices; ++i) {
        f32 rect[4];
        const uSprMap* s = mpSelection[i];
        if (!s || !spriteRect(*s, rect))
            continue;
        // The cursor is made relative to the sprite's position before the inclusive rectangle
        // test; the first choice hit wins, and -1 means none.
        const f32 x = at.x - f32(s->posHDTV[0]), y = at.y - f32(s->posHDTV[1]);
        if (x >= rect[0] && x <= rect[2] && y >= rect[1] && y <= rect[3])
            return s32(i);
    }
    return -1;
}

void uStartMenu::move()
{
    uSprLayout::move();
    const s32 was = mCursor;
    // A click on a choice moves the cursor there and decides at once; a click elsewhere does
    // nothing.
    if (screenLeftClick()) {
        const s32 under = choiceUnderCursor();
        if (under >= 0) {
            mCursor = under;
            mDecided = true;
        }
    }
    if (keyPressed(RK_VK_RETURN))
        mDecided = true;
    // Once decided, keys and mouse stop moving the cursor.
    if (mDecided) {
        mChoice = mCursor;
    } else {
        // Wraps at both ends: with three choices, up from 0 gives (0 + 3 - 1) % 3 = 2.
        if (keyRepeated(RK_VK_DOWN))
            mCursor = (mCursor + 1) % s32(kChoices);
        else if (keyRepeated(RK_VK_UP))
            mCursor = (mCursor + s32(kChoices) - 1) % s32(kChoices);
        // Hover is checked after the keys, so it wins when both act in one frame.
        if (mouseMoved()) {
            const s32 under = choiceUnderCursor();
            if (under >= 0)
                mCursor = under;
        }
    }
    // One cursor sound per frame in which the cursor ended somewhere new, whatever moved it.
    if (mCursor != was)
        aGame::playMenuSound(aGame::SOUND_CURSOR);
    // Choice i shows sprite 2i, or 2i + 1 while highlighted: choice 2 highlighted shows sprite 5.
    for (u32 i = 0; i < kChoices; ++i)
        if (mpSelection[i])
            mpSelection[i]->sprId = u16(2 * i + (s32(i) == mCursor ? 1 : 0));
}

void uStartMenu::endDraw(cTrans& trans)
{
    sFont* fonts = sFont::sInstance;
    if (!fonts)
        return;
    const RdViewport viewport = trans.viewport();
    const f32 sx = f32(viewport.width) / f32(ReferenceScreen::kWidth);
    const f32 sy = f32(viewport.height) / f32(ReferenceScreen::kHeight);
    // The captions grow with their choices, which the layout stretches over the whole screen.
    const f32 size = f32(fonts->group(1).mFontHeight) * std::min(sx, sy);
    const TextStyle style = initTextStyle(true, TEXT_LINE_BREAK, TEXT_ALIGN_CENTER, 0);
    for (u32 i = 0; i < kChoices; ++i) {
        f32 rect[4];
        const uSprMap* s = mpSelection[i];
        if (!s || !s->isDisp || !spriteRect(*s, rect))
            continue;
        // The caption sits in the middle of its choice as the stretched layout puts it.
        const f32 x = (f32(s->posHDTV[0]) + (rect[0] + rect[2]) / 2.0f) * sx;
        const f32 y = (f32(s->posHDTV[1]) + (rect[1] + rect[3]) / 2.0f) * sy - size / 2.0f;
        // Dark text on the highlighted choice, white on the others.
        const u32 color = s32(i) == mCursor ? 0xFF08243A : 0xFFFFFFFF;
        fonts->drawText(kCaptions[i], trans, x, y, kScreenTextPriority, color, 1, style, size, size);
    }
}

void uStartMenu::addProperties(RkPropertyList& list)
{
    uSprLayout::addProperties(list);
    list.add("mBaseX", RK_PT_U32, &mBaseX, this);
    list.add("mBaseY", RK_PT_U32, &mBaseY, this);
}
