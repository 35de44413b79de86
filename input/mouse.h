#pragma once
// The mouse system: the cursor in the pixels of the rendered picture, this frame's movement and
// wheel scaled by the "MouseBaseSpeed" setting, and eight buttons (0 left, 1 right, 2 middle)
// with the same edges and repeats as the keys.
#include "foundation/system.h"
#include "input/input_bank.h"

class sMouse : public cSystem {
    QT_SYSTEM_BODY(sMouse)

public:
    sMouse();
    ~sMouse() override;

    void move() override;
    // The frame's sampling, edges and repeats at `nowMs`; move() passes the main system's timer.
    void update(u64 nowMs);
    void addProperties(RkPropertyList& list) override;

    s32 mCursorX = 0, mCursorY = 0;
    bool mShowCursor = true;  // whether the platform cursor is to be shown
    bool mClipCursor = false; // whether the cursor is to be kept inside the client area
    s32 mMoveX = 0, mMoveY = 0, mWheel = 0;
    RkInputBank<1> mButtons;
    bool mCursorShown = true; // what the platform was last told
    bool mActive = true;      // reading enabled
    u32 mRepeatStartTime = 500;
    u32 mRepeatTime = 100;
    f32 MouseBaseSpeed = 2.0f; // multiplier of the device movement

private:
    bool mCursorConfined = false;
};
