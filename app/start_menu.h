#pragma once
// The start menu: three choices ("sel0" start the demo, "sel1" configuration, "sel2" quit),
// chosen with Up/Down and Return or with the mouse. The highlighted choice shows its second
// sprite (2 i + 1), the others their first (2 i); each carries its caption.
#include "app/screen_unit.h"

class uStartMenu : public uScreen {
    RK_CLASS(uStartMenu)

public:
    static constexpr u32 kChoices = 3;
    // The caption drawn on each choice.
    static constexpr const char* kCaptions[kChoices] = {"START BENCHMARK", "CONFIGURATION", "EXIT"};

    uStartMenu();
    void move() override;
    void endDraw(cTrans& trans) override;
    void addProperties(RkPropertyList& list) override;

    bool decided() const { return mDecided; }
    s32 choice() const { return mChoice; }
    s32 cursor() const { return mCursor; }

    u32 mBaseX = 565, mBaseY = 535;

private:
    void firstFrame() override;
    // The choice whose sprite lies under the mouse cursor, or -1.
    s32 choiceUnderCursor() const;

    uSprMap* mpSelection[kChoices] = {};
    s32 mCursor = 0;
    s32 mChoice = 0;
    bool mDecided = false;
};
