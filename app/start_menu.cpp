#include "app/start_menu.h"

#include <cstdio>

#include "app/screen_draw.h"
#include "foundation/property.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/virtual_keys.h"

RK_REGISTER_CLASS(uStartMenu, uScreen)

namespace {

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
        const f32 x = at.x - f32(s->posHDTV[0]), y = at.y - f32(s->posHDTV[1]);
        if (x >= rect[0] && x <= rect[2] && y >= rect[1] && y <= rect[3])
            return s32(i);
    }
    return -1;
}

void uStartMenu::move()
{
    uSprLayout::move();
    if (screenLeftClick()) {
        const s32 under = choiceUnderCursor();
        if (under >= 0) {
            mCursor = under;
            mDecided = true;
        }
    }
    if (keyPressed(RK_VK_RETURN))
        mDecided = true;
    if (mDecided) {
        mChoice = mCursor;
    } else {
        if (keyRepeated(RK_VK_DOWN))
            mCursor = (mCursor + 1) % s32(kChoices);
        else if (keyRepeated(RK_VK_UP))
            mCursor = (mCursor + s32(kChoices) - 1) % s32(kChoices);
        if (mouseMoved()) {
            const s32 under = choiceUnderCursor();
            if (under >= 0)
                mCursor = under;
        }
    }
    for (u32 i = 0; i < kChoices; ++i)
        if (mpSelection[i])
            mpSelection[i]->sprId = u16(2 * i + (s32(i) == mCursor ? 1 : 0));
}

void uStartMenu::addProperties(RkPropertyList& list)
{
    uSprLayout::addProperties(list);
    list.add("mBaseX", RK_PT_U32, &mBaseX, this);
    list.add("mBaseY", RK_PT_U32, &mBaseY, this);
}
