#pragma once
// The configuration menu: five settings (resolution, full screen, aspect adjustment, demo
// loop, music volume) and "RETURN", steered by keys (Up/Down choose a row, Left/Right change
// it, Return on "RETURN" applies, Escape or Backspace leaves without) or by the mouse (rows
// under the cursor, clicks on "<" and ">" with auto-repeat while held, a click on "RETURN").
// Leaving with "RETURN" applies the values to the systems, one step a frame.
#include <string>
#include <vector>

#include "app/screen_unit.h"

class uConfigMenu : public uScreen {
    RK_CLASS(uConfigMenu)

public:
    enum RowNo : u32 { ROW_RESOLUTION, ROW_FULL_SCREEN, ROW_ADJUST_ASPECT, ROW_LOOP, ROW_BGM_VOLUME, ROW_RETURN };
    static constexpr u32 kValueRows = 5;
    static constexpr u32 kRows = 6;
    static constexpr f32 kFirstRepeat = 15.0f; // frames from a click to its first repeat
    static constexpr f32 kListRepeat = 5.0f;
    static constexpr f32 kRangeRepeat = 2.0f;
    static constexpr u32 kHighlight = 0xFFE08040;

    struct Row {
        s32 kind = 0; // 0 a list of named values, 1 a range
        u32 value = 0;
        u32 maximum = 0, minimum = 0;
        bool rightHit = false, leftHit = false;
        std::vector<std::string> names; // kind 0
        std::string title;
        bool canIncrease() const { return kind == 0 ? value + 1 < names.size() : value < maximum; }
        bool canDecrease() const { return kind == 0 ? value > 0 : value > minimum; }
        std::string text() const;
    };
    // A display size of the resolution row.
    struct Size {
        u32 width, height;
    };

    uConfigMenu();
    // Reads the systems' current values again.
    void reset();
    void move() override;
    void endDraw(cTrans& trans) override;
    void addProperties(RkPropertyList& list) override;

    bool finished() const { return mFinished; }
    bool applies() const { return mApply; }
    // One step of the apply sequence; true once it has completed.
    bool applyStep();

    const Row& row(u32 index) const { return mRows[index % kValueRows]; }
    u32 currentRow() const { return u32(mCurrent); }
    const std::vector<Size>& sizes() const { return mSizes; }

    // The resolution row's sizes: the offered ones sorted by width then height, with the
    // current size among them (added when missing); its index in `current`.
    static std::vector<Size> resolutionList(const std::vector<Size>& offered, Size output, u32* current);

    // Reference geometry of the rows (layout pixels).
    f32 charWidth() const;
    f32 lineHeight() const;
    f32 rowY(u32 row) const;
    f32 rightArrowX() const;
    f32 leftArrowX() const;

    u16 mFontGrp = 1;
    u32 mBorderSize = 4;
    u32 mBaseX = 180, mBaseY = 115;
    u32 mMenuStrOfs = 22;
    u32 mParamStrLen = 10;
    u32 mMarginY = 48;

private:
    void firstFrame() override;
    bool over(f32 x, f32 y, f32 width, f32 height) const;
    bool onRowLine(u32 row) const;
    void change(Row& row, bool increase);
    void finish(bool apply);

    Row mRows[kValueRows];
    std::vector<Size> mSizes;
    s32 mCurrent = 0;
    bool mFinished = false;
    bool mApply = false;
    u32 mApplyStep = 0;
    f32 mRepeatTimer = -1.0f;
    s32 mRepeatRow = -1;
    f32 mLastX = -1.0f, mLastY = -1.0f;
    f32 mCursorX = -1.0f, mCursorY = -1.0f; // this frame's, in layout pixels
};
