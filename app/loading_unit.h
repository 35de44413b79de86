#pragma once
// The loading screen: the "LOADING" layout with its turning icon and the words NOW LOADING,
// one letter at a time lifted above the line. Ending mode plays the icon's last frames, then
// reports done.
#include "app/screen_unit.h"

class uLoading : public uScreen {
    RK_CLASS(uLoading)

public:
    static constexpr u32 kTextFrames = 10;
    // The two lines of each text frame: the word, and the lifted letter above it.
    static const char* const kLines[kTextFrames][2];

    uLoading();
    void move() override;
    void endDraw(cTrans& trans) override;
    void addProperties(RkPropertyList& list) override;

    // 0 looping, 1 ending; restarts the timer and clears the done flag.
    void setMode(u32 mode);
    bool isDone() const { return mDone; }
    u32 textFrame() const { return mTextFrame; }
    u32 iconFrame() const { return mIconFrame; }

    u32 mBaseX = 805, mBaseY = 655;
    u32 mWait = 15;       // 1/60 s a letter
    u32 mEndDivisor = 3;  // 1/60 s an ending frame
    u32 mMode = 0;

private:
    void firstFrame() override;

    f32 mTimer = 0.0f;
    u32 mTextFrame = 0;
    u32 mIconFrame = 0;
    bool mDone = false;
    s32 mIconBase = -1; // the icon entry's first sprite
};
