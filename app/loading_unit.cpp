/*
 * Animates the loading screen. move advances a timer counted in 1/60 s and from it picks the text
 * frame and the icon frame, turning the icon entry's sprite. endDraw draws the word of the current
 * text frame and then its lifted letter above the gap. setMode restarts the timer, and in ending
 * mode the icon runs through its last frames until done is set.
 */
#include "app/loading_unit.h"

#include <algorithm>
#include <string>

#include "app/screen_draw.h"
#include "foundation/main_system.h"
#include "foundation/math_scalar.h"
#include "foundation/property.h"
#include "ui/font_system.h"
#include "ui/font_text.h"

RK_REGISTER_CLASS(uLoading, uScreen)

const char* const uLoading::kLines[kTextFrames][2] = {
    {" OW LOADING", "N          "}, {"N W LOADING", " O         "}, {"NO  LOADING", "  W        "},
    {"NOW  OADING", "    L      "}, {"NOW L ADING", "     O     "}, {"NOW LO DING", "      A    "},
    {"NOW LOA ING", "       D   "}, {"NOW LOAD NG", "        I  "}, {"NOW LOADI G", "         N "},
    {"NOW LOADIN ", "          G"},
};

namespace {
constexpr const char* kIconEntry = "niku0";
constexpr u16 kMenuFont = 1;
} // namespace

uLoading::uLoading() { selectLayout(2); }

void uLoading::firstFrame()
{
    // Stores the icon entry's first sprite; without that entry mIconBase stays -1 and move leaves
    // the icon alone.
    if (uSprMap* icon = findEntry(kIconEntry))
        mIconBase = icon->sprId;
}

void uLoading::setMode(u32 mode)
{
    mMode = mode;
    mTimer = 0.0f;
    mDone = false;
}

void uLoading::move()
{
    uSprLayout::move();
    const f32 fps = sMain::sInstance && sMain::sInstance->mFps > 0.0f ? sMain::sInstance->mFps : 30.0f;
    // The timer is scaled by 60 / fps, so at 30 fps a delta of 1 adds 2.
    mTimer += mDeltaTime / fps * 60.0f;
    if (mMode == 0) {
        // With mWait 15 and a timer of 47, k is 3, giving text frame 3 and icon frame 3; the text
        // frame wraps over ten frames and the icon frame over four.
        const u32 k = u32(std::max(rkTruncToS32(mTimer), 0)) / std::max(mWait, 1u);
        mTextFrame = k % kTextFrames;
        mIconFrame = k % 4;
    } else if (!mDone) {
        // With mEndDivisor 3, a timer of 9 gives step 3, icon frame 7 and done; the sprite below
        // is capped at frame 6.
        const u32 step = u32(std::max(rkTruncToS32(mTimer / f32(std::max(mEndDivisor, 1u))), 0));
        mIconFrame = 4 + std::min(step, 3u);
        if (mIconFrame > 6)
            mDone = true;
    }
    if (uSprMap* icon = mIconBase >= 0 ? findEntry(kIconEntry) : nullptr)
        icon->sprId = u16(mIconBase + s32(std::min(mIconFrame, 6u)));
}

void uLoading::endDraw(cTrans& trans)
{
    ScreenText line;
    line.group = kMenuFont;
    line.x = f32(mBaseX);
    line.y = f32(mBaseY);
    line.text = kLines[mTextFrame][0];
    screenDrawText(trans, line);
    sFont* fonts = sFont::sInstance;
    if (!fonts)
        return;
    // The lifted letter stands over the gap it left: the font is proportional, so the gap's
    // place is measured from the word rather than counted in blanks.
    const std::string word = kLines[mTextFrame][0];
    const std::string lifted = kLines[mTextFrame][1];
    // The lifted line is blank except for one letter, and that letter's column is where the gap
    // sits in the word.
    const size_t column = lifted.find_first_not_of(' ');
    if (column == std::string::npos)
        return;
    const ReferenceScreen screen(trans.viewport().width, trans.viewport().height);
    const f32 size = screenFontSize(screen, kMenuFont, 0.0f);
    const TextStyle style = initTextStyle(true, TEXT_LINE_BREAK, TEXT_ALIGN_LEFT, 0);
    const f32 toLayout = screen.scaled() ? f32(ReferenceScreen::kWidth) / f32(screen.width()) : 1.0f;
    // In frame 3 the column is 4, so "NOW " is measured; frame 0 lifts the first letter and needs
    // no offset.
    const f32 before = column ? f32(fonts->measureText(word.substr(0, column).c_str(), kMenuFont, style, size, size).width) : 0.0f;
    line.x += before * toLayout;
    // The letter is raised by a quarter of the font's height.
    line.y -= f32(fonts->group(kMenuFont).mFontHeight) / 4.0f;
    const std::string letter = lifted.substr(column, 1);
    line.text = letter.c_str();
    screenDrawText(trans, line);
}

void uLoading::addProperties(RkPropertyList& list)
{
    uSprLayout::addProperties(list);
    list.add("mBaseX", RK_PT_U32, &mBaseX, this);
    list.add("mBaseY", RK_PT_U32, &mBaseY, this);
    list.add("mWait", RK_PT_U32, &mWait, this);
    list.add("mMode", RK_PT_U32, &mMode, this);
}
