/*
 * Turns reverb settings into sample counts and gains, then runs a block-wise reverb over channel 0
 * of an effect bus. designReverb clamps each setting and derives four tap delays, four comb
 * lengths with decay gains, and a late delay at 48 samples per millisecond; configure installs the
 * design. render stores each input block in a power-of-two history, sums the taps for the early
 * part, and feeds the late-delayed input through four comb lanes and then two all-passes in
 * series. All memories share one allocation, and their positions only count up and are masked on
 * each access.
 */
#include "sound/reverb_unit.h"

#include <cmath>
#include <cstring>

#include "foundation/category.h"
#include "sound/sound_constants.h"

namespace {

// NaN fails v >= low, so it becomes the low bound.
f32 clampOrLow(f32 v, f32 low, f32 high) { return !(v >= low) ? low : v > high ? high : v; }
s32 clampSamples(f64 v, s32 low, s32 high) { return !(v >= low) ? low : v > high ? high : s32(v); }

} // namespace

ReverbDesign designReverb(const SoundReverbSettings& s, f32 x, f32 y, bool unitGainFixed)
{
    ReverbDesign d;
    // Pre-delay in milliseconds, moved by x; the defaults give 30.
    const f32 p = clampOrLow(x * s.variationStep + s.preDelay * 1000.0f, 5.0f, 200.0f);
    const f32 lateMs = s.lateDelay * 1000.0f;
    // The late delay is only capped above, and NaN becomes 0.
    const f32 e = std::isnan(lateMs) ? 0.0f : lateMs < 100.0f ? lateMs : 100.0f;
    const f32 t = clampOrLow(s.time * 1000.0f, 100.0f, 4000.0f);
    const f32 size = clampOrLow(y * s.variationStep + s.size, 10.0f, 60.0f);
    // Reads stay older than the slots the current block has already overwritten.
    const s32 longest = s32(SoundReverbUnit::kHistory) - s32(snd::kBlockFrames) - 1;
    for (int k = 0; k < 4; ++k) {
        const f64 r = ReverbDesign::kRatios[k];
        // Example at the defaults: (1.01 - 1) * 30 * 96 truncates to 28, plus 30 * 48 gives a
        // first tap of 1468.
        d.taps[k] = clampSamples(f64(s32((r - 1.0) * size * 96.0)) + f64(p) * 48.0, 1, longest);
        d.combLength[k] = clampSamples(r * size * 48.0, 1, s32(SoundReverbUnit::kCombRows) - 1);
        // The gain decays the loop by 60 dB over T: 0.001^(1454 / 48000) is about 0.8112.
        d.combGain[k] = f32(std::pow(0.001, f64(d.combLength[k]) / (f64(t) * 48.0)));
    }
    // At the defaults (10 + 30) * 48 gives 1920 samples.
    d.lateDelay = clampSamples((f64(e) + p) * 48.0, 1, longest);
    d.allPassGain = clampOrLow(s.allPassGain, 0.0f, 0.99f);
    d.wetShare = clampOrLow(s.wetShare, 0.0f, 1.0f);
    d.damping = clampOrLow(s.combDamping, 0.0f, 1.0f);
    d.outputGain = unitGainFixed ? 1.0f : clampOrLow(s.outputGain, 0.0f, 1.0f);
    return d;
}

SoundReverbUnit::SoundReverbUnit()
{
    const size_t floats = kHistory + kCombRows * 4 + 2 * kAllPassMemory;
    mpHistory = static_cast<f32*>(rkCategoryAlloc(RkCategory::Sound, floats * sizeof(f32), 16));
    mpCombs = mpHistory + kHistory;
    mpAllPass = mpCombs + kCombRows * 4;
    // A default design with fixed unit gain is in place until configure is called.
    mDesign = designReverb(SoundReverbSettings{}, 0.0f, 0.0f, true);
    clear();
}

SoundReverbUnit::~SoundReverbUnit() { rkFreeAnywhere(mpHistory); }

void SoundReverbUnit::clear()
{
    std::memset(mpHistory, 0, (kHistory + kCombRows * 4 + 2 * kAllPassMemory) * sizeof(f32));
    // Positions are kept; only contents and the low-pass state are zeroed.
    mLowPass = v4f{};
}

void SoundReverbUnit::render(f32* const* channels, u32 channelCount)
{
    if (channelCount == 0)
        return;
    f32* io = channels[0];
    const ReverbDesign& d = mDesign;
    constexpr u32 historyMask = kHistory - 1, combMask = kCombRows - 1, apMask = kAllPassMemory - 1;
    // The whole block is stored first so that taps shorter than a block read this block's own
    // input.
    for (u32 n = 0; n < snd::kBlockFrames; ++n)
        mpHistory[(mHistoryAt + n) & historyMask] = io[n];

    const v4f damping = v4Splat(d.damping);
    const v4f gains = v4f{d.combGain[0], d.combGain[1], d.combGain[2], d.combGain[3]};
    const f32 a = d.allPassGain, apScale = 1.0f - a * a;
    // The four tap sum is scaled by wetShare / 4, and the comb and all-pass path by 1 - wetShare.
    const f32 earlyShare = d.wetShare * 0.25f, lateShare = 1.0f - d.wetShare;
    for (u32 n = 0; n < snd::kBlockFrames; ++n) {
        const u32 now = mHistoryAt + n;
        const f32 early = mpHistory[(now - d.taps[0]) & historyMask] + mpHistory[(now - d.taps[1]) & historyMask] +
                          mpHistory[(now - d.taps[2]) & historyMask] + mpHistory[(now - d.taps[3]) & historyMask];
        const f32 late = mpHistory[(now - d.lateDelay) & historyMask];

        // The four combs side by side: each lane reads its own length back.
        const v4f stored = v4f{mpCombs[((mCombAt - d.combLength[0]) & combMask) * 4 + 0],
                               mpCombs[((mCombAt - d.combLength[1]) & combMask) * 4 + 1],
                               mpCombs[((mCombAt - d.combLength[2]) & combMask) * 4 + 2],
                               mpCombs[((mCombAt - d.combLength[3]) & combMask) * 4 + 3]};
        // One-pole low-pass per lane: a damping of 1 passes the stored value and 0 holds the
        // previous state.
        mLowPass += damping * (stored - mLowPass);
        v4Store(mpCombs + (mCombAt & combMask) * 4, gains * mLowPass + v4Splat(late));
        ++mCombAt;
        // The average is taken from the unfiltered stored values.
        f32 signal = (stored[0] + stored[1] + stored[2] + stored[3]) * 0.25f;

        for (int i = 0; i < 2; ++i) {
            f32* memory = mpAllPass + i * kAllPassMemory;
            const u32 at = mAllPassAt[i];
            const f32 u = memory[(at - kAllPassLength[i]) & apMask];
            memory[at & apMask] = a * u + signal;
            mAllPassAt[i] = at + 1;
            // At once the all-pass passes -a of its input, so the two in series give a squared,
            // 0.99 * 0.99 at the defaults.
            signal = apScale * u - a * signal;
        }
        io[n] = (early * earlyShare + signal * lateShare) * d.outputGain;
    }
    // The history advances a block at a time; comb and all-pass positions advance per sample.
    mHistoryAt += snd::kBlockFrames;
}
