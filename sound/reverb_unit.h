#pragma once
// The reverberation unit of an effect bus: four early-reflection taps, four parallel combs with a
// damping low-pass in their loops (computed four-wide, one comb per lane), then two all-pass
// filters in series. It works on the bus's mono signal at 48 kHz and replaces it with the
// reverberation (the dry signal is not passed on).
#include "foundation/types.h"
#include "sound/multiband_eq.h"

// One effect bus's settings (times in seconds).
struct SoundReverbSettings {
    u32 bus = 0;
    f32 preDelay = 0.03f;
    f32 lateDelay = 0.01f;
    f32 time = 1.0f;
    f32 size = 30.0f;
    f32 allPassGain = 0.99f;
    f32 wetShare = 0.5f;
    f32 combDamping = 0.6f;
    f32 variationStep = 5.0f;
    f32 outputGain = 1.0f;
};

// What a unit makes of a settings record and its variation pair (x, y).
struct ReverbDesign {
    static constexpr f32 kRatios[4] = {1.01f, 1.13f, 1.49f, 1.73f};
    s32 taps[4];        // samples back
    s32 lateDelay;      // samples
    s32 combLength[4];  // samples
    f32 combGain[4];
    f32 allPassGain;
    f32 wetShare;
    f32 damping;
    f32 outputGain;
};
// `unitGainFixed`: the unit ignores the output gain (units 0 and 1 of bus 0).
ReverbDesign designReverb(const SoundReverbSettings& settings, f32 x, f32 y, bool unitGainFixed);

class SoundReverbUnit : public sSoundN::DSPUnit {
public:
    static constexpr u32 kHistory = 32768;     // the input, for the taps and the late delay
    static constexpr u32 kCombRows = 8192;     // four combs interleaved
    static constexpr u32 kAllPassMemory = 512;
    static constexpr u32 kAllPassLength[2] = {208, 240};

    SoundReverbUnit();
    ~SoundReverbUnit() override;
    SoundReverbUnit(const SoundReverbUnit&) = delete;
    SoundReverbUnit& operator=(const SoundReverbUnit&) = delete;

    void configure(const ReverbDesign& design) { mDesign = design; }
    const ReverbDesign& design() const { return mDesign; }
    // Silence in every memory.
    void clear();
    // Channel 0 in place: the bus signal in, the reverberation out.
    void render(f32* const* channels, u32 channelCount) override;

private:
    ReverbDesign mDesign;
    f32* mpHistory;  // kHistory
    f32* mpCombs;    // kCombRows x 4
    f32* mpAllPass;  // 2 x kAllPassMemory
    v4f mLowPass = {};
    u32 mHistoryAt = 0, mCombAt = 0, mAllPassAt[2] = {};
};
