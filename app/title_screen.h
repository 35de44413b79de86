#pragma once
// The title animation's screen: the title art and the program's name, shown through mAlpha,
// which the title timeline drives (0 hidden, 1 fully shown).
#include <vector>

#include "app/screen_unit.h"

class uTitleScreen : public uScreen {
    RK_CLASS(uTitleScreen)

public:
    static constexpr const char* kPath = "softtmp\\menu\\title\\title";
    uTitleScreen();
    void move() override;
    void endDraw(cTrans& trans) override;
    void addProperties(RkPropertyList& list) override;

    f32 mAlpha = 1.0f;

private:
    void firstFrame() override;
    std::vector<u32> mAlphas; // each entry's own alpha
};
