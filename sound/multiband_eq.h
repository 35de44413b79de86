#pragma once
// The mixer's processing units: sSoundN::DSPUnit, the base of every unit (an enable flag, a
// bypass flag and a render operation over one 240-frame block), and sSoundN::MultiBandEQUnit,
// four biquad bands over up to six channels.
#include <mutex>

#include "foundation/property.h"
#include "sound/biquad.h"
#include "sound/sound_system.h"

class sSoundN::DSPUnit : public RkObject {
    RK_CLASS(DSPUnit)

public:
    DSPUnit() = default;
    ~DSPUnit() override = default;

    // In place over `channelCount` channels of one block.
    virtual void render(f32* const* /*channels*/, u32 /*channelCount*/) {}
    // Whether render() changes anything.
    bool active() const { return mEnable && !mBypass; }
    // The lock the mixer renders under; setters take it so that no block sees half a change.
    void setLock(std::mutex* lock) { mpLock = lock; }
    void addProperties(RkPropertyList& list) override;

    bool mEnable = false;
    bool mBypass = false;

protected:
    std::mutex* mpLock = nullptr;
};

class sSoundN::MultiBandEQUnit : public sSoundN::DSPUnit {
    RK_CLASS(MultiBandEQUnit)

public:
    enum Band : u32 { LOW, MID_LOW, MID_HIGH, HIGH, BAND_COUNT };
    struct BandSettings {
        bool enable = false;
        u32 type = 0; // LOW: 0 peaking, 1 low shelf, 2 high-pass; HIGH: 0 peaking, 3 high shelf, 4 low-pass
        f32 frequency = 1000.0f;
        f32 q = 0.70710677f;
        f32 gain = 0.0f; // dB
    };

    MultiBandEQUnit();

    void render(f32* const* channels, u32 channelCount) override;
    void addProperties(RkPropertyList& list) override;

    // Changes take the mixer lock. A type a band does not accept is refused.
    void setEnable(bool enable);
    void setBypass(bool bypass);
    bool setBand(u32 band, const BandSettings& settings);
    const BandSettings& band(u32 band) const { return mBands[band]; }
    bool anyBandEnabled() const;

private:
    void applyLocked(u32 band);
    void clearStateLocked();
    void changed();

    BandSettings mBands[BAND_COUNT];
    Biquad4 mFilters[BAND_COUNT][snd::kBusChannels];
};
