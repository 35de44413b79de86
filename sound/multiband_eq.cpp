/*
 * Implements the equaliser unit: per-band settings, plus one Biquad4 per bus channel for each
 * band, with all channels of a band sharing the coefficients designed when the band is set.
 * Setters take the mixer lock, when one was given, around the whole change, so that a block
 * rendered under that lock sees either the old or the new settings. render() runs the enabled
 * bands in series, from low to high, over each channel. Published members use accessors that copy
 * a band's settings, change one field and go back through setBand(), so type checks and the
 * coefficient update always apply.
 */
#include "sound/multiband_eq.h"

#include <array>
#include <utility>

RK_REGISTER_CLASS(sSoundN::DSPUnit, RkObject)
RK_REGISTER_CLASS(sSoundN::MultiBandEQUnit, sSoundN::DSPUnit)

using EQ = sSoundN::MultiBandEQUnit;

namespace {

// Locks only when a mutex was given; before setLock() the pointer is null and setters run
// unlocked.
class OptionalLock {
public:
    explicit OptionalLock(std::mutex* lock) : mLock(lock)
    {
        if (mLock)
            mLock->lock();
    }
    ~OptionalLock()
    {
        if (mLock)
            mLock->unlock();
    }

private:
    std::mutex* mLock;
};

// The accepted numbers are BiquadType values: the low band takes peaking, low shelf or high-pass,
// the high band peaking, high shelf or low-pass, and the middle bands peaking only.
bool typeAccepted(u32 band, u32 type)
{
    switch (band) {
    case EQ::LOW: return type <= 2;
    case EQ::HIGH: return type == 0 || type == 3 || type == 4;
    default: return type == 0;
    }
}

// Getter and setter of field F (enable, type, frequency, Q, gain) of band B.
template <u32 B, u32 F> void getBandField(RkObject* o, void* out)
{
    const EQ::BandSettings& s = static_cast<EQ*>(o)->band(B);
    if constexpr (F == 0)
        *static_cast<bool*>(out) = s.enable;
    else if constexpr (F == 1)
        *static_cast<u32*>(out) = s.type;
    else
        *static_cast<f32*>(out) = F == 2 ? s.frequency : F == 3 ? s.q : s.gain;
}
template <u32 B, u32 F> void setBandField(RkObject* o, const void* in)
{
    EQ* self = static_cast<EQ*>(o);
    // A refused type or band is dropped here without any error, because setBand()'s result is not
    // passed on; the band keeps its old settings.
    EQ::BandSettings s = self->band(B);
    if constexpr (F == 0)
        s.enable = *static_cast<const bool*>(in);
    else if constexpr (F == 1)
        s.type = *static_cast<const u32*>(in);
    else if constexpr (F == 2)
        s.frequency = *static_cast<const f32*>(in);
    else if constexpr (F == 3)
        s.q = *static_cast<const f32*>(in);
    else
        s.gain = *static_cast<const f32*>(in);
    self->setBand(B, s);
}
struct BandAccessor {
    RkProperty::Getter get;
    RkProperty::Setter set;
};
template <u32... I> constexpr auto bandAccessors(std::integer_sequence<u32, I...>)
{
    return std::array<BandAccessor, sizeof...(I)>{BandAccessor{getBandField<I / 5, I % 5>, setBandField<I / 5, I % 5>}...};
}
constexpr auto kBandAccessors = bandAccessors(std::make_integer_sequence<u32, EQ::BAND_COUNT * 5>());

} // namespace

// The base unit publishes its two flags as plain fields, with no lock and no side effect; the
// equaliser overrides this with accessors.
void sSoundN::DSPUnit::addProperties(RkPropertyList& list)
{
    list.add("Enable", RK_PT_BOOL, &mEnable, this);
    list.add("Bypass", RK_PT_BOOL, &mBypass, this);
}

EQ::MultiBandEQUnit()
{
    // One default centre frequency per band, in band order LOW, MID_LOW, MID_HIGH, HIGH.
    const f32 frequencies[BAND_COUNT] = {100.0f, 400.0f, 1000.0f, 4000.0f};
    for (u32 b = 0; b < BAND_COUNT; ++b)
        mBands[b].frequency = frequencies[b];
}

bool EQ::anyBandEnabled() const
{
    for (const BandSettings& b : mBands)
        if (b.enable)
            return true;
    return false;
}

// The caller holds the lock; every channel's filter of the band gets the same coefficients, and
// their state is kept.
void EQ::applyLocked(u32 b)
{
    const BandSettings& s = mBands[b];
    const BiquadCoefficients c = designBiquad(BiquadType(s.type), s.frequency, s.q, s.gain);
    for (Biquad4& filter : mFilters[b])
        filter.set(c);
}

void EQ::clearStateLocked()
{
    for (auto& band : mFilters)
        for (Biquad4& filter : band)
            filter.clear();
}

// Runs under the caller's lock.
void EQ::changed()
{
    // A unit left without "Enable" or without any band starts from silence next time.
    if (!mEnable || mBypass || !anyBandEnabled())
        clearStateLocked();
}

void EQ::setEnable(bool enable)
{
    OptionalLock lock(mpLock);
    mEnable = enable;
    changed();
}

void EQ::setBypass(bool bypass)
{
    OptionalLock lock(mpLock);
    mBypass = bypass;
    changed();
}

bool EQ::setBand(u32 b, const BandSettings& settings)
{
    // Checked before locking, so a refused change takes no lock and changes nothing.
    if (b >= BAND_COUNT || !typeAccepted(b, settings.type))
        return false;
    OptionalLock lock(mpLock);
    const bool wasEnabled = mBands[b].enable;
    mBands[b] = settings;
    // A disabled band keeps stale coefficients; they are designed again when it is next enabled,
    // since that call has enable set.
    if (settings.enable) {
        applyLocked(b);
        // Only a newly enabled band starts from zero state; a band that was already running keeps
        // its history when its parameters change.
        if (!wasEnabled)
            for (Biquad4& filter : mFilters[b])
                filter.clear();
    }
    changed();
    return true;
}

void EQ::render(f32* const* channels, u32 channelCount)
{
    // Takes no lock itself; the mixer calls it under the lock it set with setLock().
    if (!active())
        return;
    for (u32 b = 0; b < BAND_COUNT; ++b) {
        if (!mBands[b].enable)
            continue;
        // Each channel plane must hold one 240-frame block, 16-byte aligned for Biquad4::process;
        // channels past the bus's count are left as they are.
        for (u32 c = 0; c < channelCount && c < snd::kBusChannels; ++c)
            mFilters[b][c].process(channels[c], snd::kBlockFrames);
    }
}

void EQ::addProperties(RkPropertyList& list)
{
    // Enable and Bypass go through the setters here, so toggling them from a property also clears
    // filter state, unlike the base unit's direct binding.
    list.addAccessor(
        "Enable", RK_PT_BOOL, 0, this, [](RkObject* o, void* out) { *static_cast<bool*>(out) = static_cast<EQ*>(o)->mEnable; },
        [](RkObject* o, const void* in) { static_cast<EQ*>(o)->setEnable(*static_cast<const bool*>(in)); });
    list.addAccessor(
        "Bypass", RK_PT_BOOL, 0, this, [](RkObject* o, void* out) { *static_cast<bool*>(out) = static_cast<EQ*>(o)->mBypass; },
        [](RkObject* o, const void* in) { static_cast<EQ*>(o)->setBypass(*static_cast<const bool*>(in)); });
    // Each band's five members, through accessors that recompute the band.
    static const char* const kFieldNames[BAND_COUNT][5] = {
        {"LowEnable", "LowType", "LowFreq", "LowQ", "LowGain"},
        {"MidLowEnable", nullptr, "MidLowFreq", "MidLowQ", "MidLowGain"},
        {"MidHighEnable", nullptr, "MidHighFreq", "MidHighQ", "MidHighGain"},
        {"HighEnable", "HighType", "HighFreq", "HighQ", "HighGain"}};
    // Value types by field index, matching the F order of getBandField and setBandField.
    static const u16 kFieldTypes[5] = {RK_PT_BOOL, RK_PT_U32, RK_PT_F32, RK_PT_F32, RK_PT_F32};
    for (u32 b = 0; b < BAND_COUNT; ++b)
        for (u32 f = 0; f < 5; ++f)
            if (kFieldNames[b][f])
                list.addAccessor(kFieldNames[b][f], kFieldTypes[f], 0, this, kBandAccessors[b * 5 + f].get,
                                 kBandAccessors[b * 5 + f].set);
}
