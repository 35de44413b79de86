/*
 * The configuration menu screen. reset reads the current values from the render and game systems
 * into five value rows. move turns mouse and key input into a current row, value changes and a
 * finish request. endDraw draws the rows with the same geometry functions that move uses for hit
 * tests, so what is drawn and what is clickable stay aligned. After a finish that applies, the
 * caller calls applyStep once a frame until it returns true; each call pushes one setting back to
 * its system.
 */
#include "app/config_menu.h"

#include <algorithm>
#include <cstdio>

#include "app/game_area.h"
#include "app/game_system.h"
#include "app/screen_draw.h"
#include "foundation/property.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/virtual_keys.h"
#include "render/render_system.h"
#include "ui/font_system.h"
#include "ui/font_text.h"

RK_REGISTER_CLASS(uConfigMenu, uScreen)

namespace {

// Both helpers report false while no keyboard system exists.
bool keyPressed(u8 key) { return sKeyboard::sInstance && sKeyboard::sInstance->isTriggered(key); }
bool keyRepeated(u8 key) { return sKeyboard::sInstance && sKeyboard::sInstance->isRepeated(key); }

// A two-entry list row where index 1 means on.
uConfigMenu::Row switchRow(const char* title, bool on)
{
    uConfigMenu::Row row;
    row.title = title;
    row.names = {"OFF", "ON"};
    row.value = on ? 1 : 0;
    return row;
}

constexpr f32 kFallbackCell = 26.0f; // the menu font's cell, while no font is loaded

} // namespace

std::string uConfigMenu::Row::text() const
{
    // Range rows show their number; list rows show the name at their index, or an empty text when
    // the index lies past the names.
    if (kind == 1)
        return std::to_string(value);
    return value < names.size() ? names[value] : std::string();
}

uConfigMenu::uConfigMenu()
{
    // The start menu's art is the backdrop; its choices are not shown here.
    selectLayout(3);
    // The rows are filled from the systems here, so the menu opens showing the values currently in
    // use.
    reset();
}

void uConfigMenu::firstFrame()
{
    // Any of these three entries that the layout lacks is skipped.
    for (const char* name : {"sel0", "sel1", "sel2"})
        if (uSprMap* entry = findEntry(name))
            entry->isDisp = false;
}

std::vector<uConfigMenu::Size> uConfigMenu::resolutionList(const std::vector<Size>& offered, Size output, u32* current)
{
    std::vector<Size> sizes = offered;
    // Ordered by width, then height: 1280x720 comes before 1280x1024, which comes before
    // 1920x1080.
    auto less = [](const Size& a, const Size& b) { return a.width != b.width ? a.width < b.width : a.height < b.height; };
    auto same = [](const Size& a, const Size& b) { return a.width == b.width && a.height == b.height; };
    std::sort(sizes.begin(), sizes.end(), less);
    // unique removes only adjacent duplicates, which the sort above guarantees, so each mode
    // appears once.
    sizes.erase(std::unique(sizes.begin(), sizes.end(), same), sizes.end());
    // The same ordering finds either the entry equal to the output size or the place that keeps
    // the list sorted. For example, offered {1920x1080, 1280x720} with output 1600x900 inserts it
    // at index 1 and sets current to 1.
    auto at = std::lower_bound(sizes.begin(), sizes.end(), output, less);
    if (at == sizes.end() || !same(*at, output))
        at = sizes.insert(at, output); // the size in use is always offered
    *current = u32(at - sizes.begin());
    return sizes;
}

void uConfigMenu::reset()
{
    const sRender* render = sRender::sInstance;
    std::vector<Size> offered;
    // Without a render system the list holds only this size, at index 0.
    Size output{1280, 720};
    if (render) {
        for (u32 i = 0; i < render->modes().entryCount; ++i)
            offered.push_back({render->modes().entries[i].renderWidth, render->modes().entries[i].renderHeight});
        output = {render->renderWidth(), render->renderHeight()};
    }
    u32 current = 0;
    mSizes = resolutionList(offered, output, &current);
    Row& resolution = mRows[ROW_RESOLUTION];
    resolution = Row();
    resolution.title = "RESOLUTION";
    for (const Size& s : mSizes) {
        char label[32];
        std::snprintf(label, sizeof label, "%ux%u", s.width, s.height);
        resolution.names.push_back(label);
    }
    resolution.value = current;
    mRows[ROW_FULL_SCREEN] = switchRow("FULL SCREEN", render && render->wantsFullScreen());
    // Without their systems, aspect adjustment and loop default to on and full screen to off.
    mRows[ROW_ADJUST_ASPECT] = switchRow("ADJUST ASPECT", !render || render->adjustAspect());
    mRows[ROW_LOOP] = switchRow("LOOP", !sGame::sInstance || sGame::sInstance->mDemoLoop);
    Row& volume = mRows[ROW_BGM_VOLUME];
    volume = Row();
    volume.title = "BGM VOLUME";
    volume.kind = 1;
    volume.minimum = 0;
    volume.maximum = sGame::kMaxBgmVolume;
    volume.value = sGame::sInstance ? sGame::sInstance->bgmVolume() : sGame::kMaxBgmVolume;
    if (sGame::sInstance)
        sGame::sInstance->setBgmVolume(volume.value);
    // reset also clears the finished state and any pending repeat (a timer of -1), so a finished
    // menu can be opened again from scratch.
    mCurrent = 0;
    mFinished = mApply = false;
    mApplyStep = 0;
    mRepeatTimer = -1.0f;
}

f32 uConfigMenu::charWidth() const
{
    // A missing font and a group with zero width both fall back to kFallbackCell, so the layout
    // never collapses to zero.
    const f32 w = sFont::sInstance ? f32(sFont::sInstance->group(mFontGrp).mFontWidth) : 0.0f;
    return w > 0.0f ? w : kFallbackCell;
}

f32 uConfigMenu::lineHeight() const
{
    const f32 h = sFont::sInstance ? f32(sFont::sInstance->group(mFontGrp).mFontHeight) : 0.0f;
    return h > 0.0f ? h : kFallbackCell;
}

// Rows are spaced by line height plus mMarginY: with the fallback cell of 26, a margin of 48 and a
// base of 115, row 2 lies at 115 + 2 × 74 = 263.
f32 uConfigMenu::rowY(u32 row) const { return f32(mBaseY) + f32(row) * (lineHeight() + f32(mMarginY)); }

f32 uConfigMenu::rightArrowX() const
{
    const f32 c = charWidth();
    // The value is centred at mBaseX + c × mMenuStrOfs. The right arrow begins half the value
    // field plus half a cell to the right of that point: with c = 26 and the defaults, 180 + 572 +
    // 130 + 13 = 895.
    return f32(mBaseX) + c * f32(mMenuStrOfs) + c * f32(mParamStrLen) / 2.0f + c / 2.0f;
}

f32 uConfigMenu::leftArrowX() const
{
    const f32 c = charWidth();
    // The mirror of rightArrowX. The extra cell subtracted here accounts for the left-aligned
    // glyph's own width. With the defaults it starts at 583, so its right edge at 609 is 143 left
    // of the centre 752, just as 895 is 143 to the right.
    return f32(mBaseX) + c * (f32(mMenuStrOfs) - 1.0f) - c * f32(mParamStrLen) / 2.0f - c / 2.0f;
}

bool uConfigMenu::over(f32 x, f32 y, f32 width, f32 height) const
{
    // The box is half-open, so neighbouring boxes that share an edge never both report a hit.
    return mCursorX >= x && mCursorX < x + width && mCursorY >= y && mCursorY < y + height;
}

bool uConfigMenu::onRowLine(u32 row) const
{
    // A row's line runs from mBaseX to the end of the right arrow's cell, so hovering over the
    // title, the value or either arrow selects that row.
    return over(f32(mBaseX), rowY(row), rightArrowX() + charWidth() - f32(mBaseX), lineHeight());
}

void uConfigMenu::change(Row& row, bool increase)
{
    // The sound plays only when the value actually changed; at a limit the press is ignored
    // silently.
    if (increase && row.canIncrease())
        ++row.value;
    else if (!increase && row.canDecrease())
        --row.value;
    else
        return;
    aGame::playMenuSound(aGame::SOUND_CURSOR);
}

void uConfigMenu::finish(bool apply)
{
    // The step counter is cleared here so that applyStep starts at step 0.
    mFinished = true;
    mApply = apply;
    mApplyStep = 0;
}

void uConfigMenu::move()
{
    // The base layout keeps moving after the menu has finished; only this menu's input handling
    // stops.
    uSprLayout::move();
    if (mFinished)
        return;
    const sMouse* mouse = sMouse::sInstance;
    const ReferenceScreen::Point at = screenCursorLayout();
    mCursorX = at.x;
    mCursorY = at.y;
    // Comparing positions as well catches cursor changes that come without reported mouse motion.
    const bool moved = (mouse && (mouse->mMoveX != 0 || mouse->mMoveY != 0)) || at.x != mLastX || at.y != mLastY;
    mLastX = at.x;
    mLastY = at.y;

    const s32 was = mCurrent;
    if (moved) {
        // Mouse motion takes priority over Up and Down. The last row under the cursor wins, and
        // the current row is kept when the cursor is over none.
        for (u32 r = 0; r < kRows; ++r)
            if (onRowLine(r))
                mCurrent = s32(r);
    } else if (keyRepeated(RK_VK_DOWN)) {
        // Both directions wrap: Down on RETURN (5) goes to row 0, and Up on row 0 goes to RETURN.
        mCurrent = (mCurrent + 1) % s32(kRows);
    } else if (keyRepeated(RK_VK_UP)) {
        mCurrent = (mCurrent + s32(kRows) - 1) % s32(kRows);
    }

    if (mCurrent != was)
        aGame::playMenuSound(aGame::SOUND_CURSOR);

    // A click, and the clicks the held button repeats on a value row.
    bool click = screenLeftClick();
    // Auto-repeat on value rows. A click arms a 15-frame timer. While button 0 stays held on the
    // same row, the timer counts down by the frame delta. Each expiry acts as a click and rearms
    // the timer with 2 frames for range rows or 5 for list rows. Releasing the button, changing
    // row, or being on RETURN cancels the repeat by setting the timer to -1.
    if (mCurrent < s32(kValueRows)) {
        if (click) {
            mRepeatTimer = kFirstRepeat;
            mRepeatRow = mCurrent;
        } else if (mouse && mouse->mButtons.isHeld(0) && mRepeatRow == mCurrent && mRepeatTimer >= 0.0f) {
            mRepeatTimer -= mDeltaTime;
            if (mRepeatTimer <= 0.0f) {
                click = true;
                mRepeatTimer = mRows[mCurrent].kind == 1 ? kRangeRepeat : kListRepeat;
            }
        } else {
            mRepeatTimer = -1.0f;
        }
    } else {
        mRepeatTimer = -1.0f;
    }

    const f32 c = charWidth(), h = lineHeight();
    // The hit flags come from this frame's cursor, so a click changes the row whose arrow lies
    // under the cursor, which need not be the current row.
    for (u32 r = 0; r < kValueRows; ++r) {
        mRows[r].leftHit = over(leftArrowX(), rowY(r), c, h);
        mRows[r].rightHit = over(rightArrowX(), rowY(r), c, h);
    }

    // Keys act only in frames without mouse movement, while a click acts even when the mouse
    // moved.
    if (!moved || click) {
        if (click) {
            for (Row& row : mRows) {
                if (row.rightHit)
                    change(row, true);
                if (row.leftHit)
                    change(row, false);
            }
            // RETURN has no entry in mRows; only its geometry is used for the hit test.
            if (onRowLine(ROW_RETURN))
                finish(true);
        } else if (mCurrent == s32(ROW_RETURN)) {
            // Return acts only on the RETURN row; on the value rows Left and Right do the work.
            if (keyPressed(RK_VK_RETURN))
                finish(true);
        } else if (keyRepeated(RK_VK_RIGHT)) {
            change(mRows[mCurrent], true);
        } else if (keyRepeated(RK_VK_LEFT)) {
            change(mRows[mCurrent], false);
        }
    }
    // This check runs only when the menu has not already finished, so a click on RETURN in the
    // same frame as Escape still applies.
    if (!mFinished && (keyPressed(RK_VK_ESCAPE) || keyPressed(RK_VK_BACK)))
        finish(false);
}

bool uConfigMenu::applyStep()
{
    sRender* render = sRender::sInstance;
    const bool fullScreen = mRows[ROW_FULL_SCREEN].value != 0;
    // The post-increment makes each call perform one step and advance. Steps 0 to 4 return false.
    // The next call sets the volume, pins the counter at 6 and returns true, so any later call
    // repeats that last step and keeps returning true. A full apply therefore takes six calls.
    switch (mApplyStep++) {
    case 0:
        // The full-screen change is requested only when it differs from what the render system
        // wants. The size is requested only in the next step, and only when it differs from the
        // current render size.
        if (render && fullScreen != render->wantsFullScreen())
            render->requestDisplay(fullScreen, 0, 0);
        return false;
    case 1:
        // The index is bounds-checked against mSizes before it is used.
        if (render && mRows[ROW_RESOLUTION].value < mSizes.size()) {
            const Size& s = mSizes[mRows[ROW_RESOLUTION].value];
            if (s.width != render->renderWidth() || s.height != render->renderHeight())
                render->requestDisplay(fullScreen, s.width, s.height);
        }
        return false;
    case 2:
        if (render)
            render->setAdjustAspect(mRows[ROW_ADJUST_ASPECT].value != 0);
        return false;
    // Step 3 changes nothing; it only uses up one call.
    case 3: return false;
    case 4:
        if (sGame::sInstance)
            sGame::sInstance->mDemoLoop = mRows[ROW_LOOP].value != 0;
        return false;
    default:
        if (sGame::sInstance)
            sGame::sInstance->setBgmVolume(mRows[ROW_BGM_VOLUME].value);
        mApplyStep = 6;
        return true;
    }
}

void uConfigMenu::endDraw(cTrans& trans)
{
    const f32 c = charWidth();
    // Highlighted text gets the kHighlight outline with mBorderSize clamped to 1–255 so it fits
    // the u8 width; all other text gets a 1-pixel black outline.
    auto text = [&](const char* s, f32 x, f32 y, bool highlighted, u32 align) {
        ScreenText t;
        t.text = s;
        t.x = x;
        t.y = y;
        t.align = align;
        t.group = mFontGrp;
        t.outlineColor = highlighted ? kHighlight : 0xFF000000;
        t.outlineWidth = highlighted ? u8(std::clamp<u32>(mBorderSize, 1, 255)) : 1;
        screenDrawText(trans, t);
    };
    for (u32 r = 0; r < kValueRows; ++r) {
        const Row& row = mRows[r];
        const bool current = mCurrent == s32(r);
        const f32 y = rowY(r);
        text(row.title.c_str(), f32(mBaseX), y, current, TEXT_ALIGN_LEFT);
        text(row.text().c_str(), f32(mBaseX) + c * f32(mMenuStrOfs), y, current, TEXT_ALIGN_CENTER);
        // An arrow is drawn only where the value can still move, so a row at a limit shows one
        // arrow. An arrow lights up only on the current row while it is under the cursor.
        if (row.canIncrease())
            text(">", rightArrowX(), y, current && row.rightHit, TEXT_ALIGN_LEFT);
        if (row.canDecrease())
            text("<", leftArrowX(), y, current && row.leftHit, TEXT_ALIGN_LEFT);
    }
    text("RETURN", f32(mBaseX), rowY(ROW_RETURN), mCurrent == s32(ROW_RETURN), TEXT_ALIGN_LEFT);
    // The cursor marker sits two cells to the left of the current row's title.
    text(">", f32(mBaseX) - 2.0f * c, rowY(u32(mCurrent)), false, TEXT_ALIGN_LEFT);
}

void uConfigMenu::addProperties(RkPropertyList& list)
{
    uSprLayout::addProperties(list);
    // The layout fields are registered under their member names, after the base class's own
    // properties.
    list.add("mFontGrp", RK_PT_U16, &mFontGrp, this);
    list.add("mBorderSize", RK_PT_U32, &mBorderSize, this);
    list.add("mBaseX", RK_PT_U32, &mBaseX, this);
    list.add("mBaseY", RK_PT_U32, &mBaseY, this);
    list.add("mMenuStrOfs", RK_PT_U32, &mMenuStrOfs, this);
    list.add("mParamStrLen", RK_PT_U32, &mParamStrLen, this);
    list.add("mMarginY", RK_PT_U32, &mMarginY, this);
}
