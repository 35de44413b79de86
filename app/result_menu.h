#pragma once
// A result panel timelines and tools may place: the result layout with its link area. The demo
// flow does not make it.
#include "app/screen_unit.h"

class cResource;

class uResultMenu : public uScreen {
    RK_CLASS(uResultMenu)

public:
    static constexpr const char* kFont = "softtmp\\text\\qvfont";
    static constexpr f32 kLinkArea[4] = {394, 605, 881, 652}; // left, top, right, bottom

    uResultMenu();
    ~uResultMenu() override;
    void move() override;
    void addProperties(RkPropertyList& list) override;

    cResource* mpFont = nullptr; // one reference
    u32 mResultX = 870, mResultY = 230;
    u32 mPrevX = 870, mPrevY = 302;
    u32 mResPosX = 1264, mResPosY = 672;
    u32 mFontSizeNow = 48, mFontSizePrev = 24, mFontSizeRes = 32;
};
