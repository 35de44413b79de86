/*
 * A result panel screen that picks layout 4 and holds one font reference from construction to
 * destruction. On a left click inside kLinkArea it opens the data link file.
 */
#include "app/result_menu.h"

#include "app/area_resources.h"
#include "app/link_file.h"
#include "app/screen_draw.h"
#include "foundation/property.h"
#include "ui/font_resource.h"

RK_REGISTER_CLASS(uResultMenu, uScreen)

uResultMenu::uResultMenu()
{
    selectLayout(4);
    mpFont = areaTake<rFont>(kFont);
}

uResultMenu::~uResultMenu() { areaRelease(mpFont); }

void uResultMenu::move()
{
    uSprLayout::move();
    if (screenClickedIn(kLinkArea))
        openDataLinkFile();
}

void uResultMenu::addProperties(RkPropertyList& list)
{
    uSprLayout::addProperties(list);
    // The font is taken in the constructor, so its property is read-only and not saved, while the
    // positions and sizes stay editable.
    list.addRef("mpFont", &mpFont, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mResultX", RK_PT_U32, &mResultX, this);
    list.add("mResultY", RK_PT_U32, &mResultY, this);
    list.add("mPrevX", RK_PT_U32, &mPrevX, this);
    list.add("mPrevY", RK_PT_U32, &mPrevY, this);
    list.add("mResPosX", RK_PT_U32, &mResPosX, this);
    list.add("mResPosY", RK_PT_U32, &mResPosY, this);
    list.add("mFontSizeNow", RK_PT_U32, &mFontSizeNow, this);
    list.add("mFontSizePrev", RK_PT_U32, &mFontSizePrev, this);
    list.add("mFontSizeRes", RK_PT_U32, &mFontSizeRes, this);
}
