#pragma once
// The game settings: whether the demo plays again after its result, and the music volume. Both
// are settings items ("LOOP" in [GAME], "BGM VOLUME" in [SOUNDS]); the music volume lives in the
// sound system as its music master volume, so reading and writing go there.
#include "foundation/system.h"

class sGame : public cSystem {
    QT_SYSTEM_BODY(sGame)

public:
    static constexpr u32 kMaxBgmVolume = 127;

    sGame();
    void addProperties(RkPropertyList& list) override;

    // The sound system's music master volume (the last value set without one).
    u32 bgmVolume() const;
    // Clamped to 127 and handed to the sound system.
    void setBgmVolume(u32 volume);

    bool isLocked() const { return mLocked; }
    // The workstation's lock state (the session is locked: the demo stops).
    void setLocked(bool locked) { mLocked = locked; }

    bool mDemoLoop = true;

private:
    bool mLocked = false;
    u32 mBgmVolume = kMaxBgmVolume;
};
