#pragma once
// The keyboard system: 256 keys by virtual-key code (input/virtual_keys.h), sampled once per
// frame while the application is in front, with the sided Shift, Control and Alt keys also
// setting their generic codes.
#include "foundation/system.h"
#include "input/input_bank.h"

class sKeyboard : public cSystem {
    QT_SYSTEM_BODY(sKeyboard)

public:
    sKeyboard();

    void move() override;
    // The frame's sampling, edges and repeats at `nowMs`; move() passes the main system's timer.
    void update(u64 nowMs);
    void addProperties(RkPropertyList& list) override;

    bool isHeld(u8 virtualKey) const { return mKeys.isHeld(virtualKey); }
    bool isTriggered(u8 virtualKey) const { return mKeys.isTriggered(virtualKey); }
    bool isReleased(u8 virtualKey) const { return mKeys.isReleased(virtualKey); }
    bool isRepeated(u8 virtualKey) const { return mKeys.isRepeated(virtualKey); }

    u8 mScanTable[256] = {}; // virtual key of each keyboard code; 0 for none
    RkInputBank<8> mKeys;    // virtual key k is bit k % 32 of word k / 32
    u32 mRepeatStartTime = 500; // milliseconds before the first repeat
    u32 mRepeatTime = 100;      // milliseconds between later repeats
    bool mActive = true;        // reading enabled
};
