/*
 * Renders one block of every playing voice into the bus. render clears the buses and the inputs of
 * active equalisers. renderVoice resamples each voice from its ADPCM reader or stream ring buffer
 * and mixes it, with gains ramped from the last block's, into the bus or a category equaliser
 * input and into an effect bus or effect equaliser input. runUnits then runs the equalisers and
 * reverberation units into the bus before the PCM input and output stage. setReverbQuality
 * rebuilds the reverb routes whenever the output channels, the quality or bus 0's settings change.
 */
#include "sound/sound_mixer.h"

#include <cstring>

#include "sound/sound_source_adpcm.h"

using namespace snd;

namespace {

// Denormal numbers in the decaying tails of filters and reverberation cost far more than they
// are worth: they are flushed to zero while a block renders.
class FlushDenormals {
public:
    // The previous MXCSR is kept and restored by the destructor, so the flush mode lasts only for
    // this object's scope.
    FlushDenormals()
    {
#if defined(__SSE__)
        mSaved = __builtin_ia32_stmxcsr();
        __builtin_ia32_ldmxcsr(mSaved | 0x8040); // flush to zero, denormals are zero
#endif
    }
    ~FlushDenormals()
    {
#if defined(__SSE__)
        __builtin_ia32_ldmxcsr(mSaved);
#endif
    }

private:
    unsigned mSaved = 0;
};

} // namespace

SoundMixer::SoundMixer(std::mutex* decodeLock, void (*wakeStreaming)(void*), void* wakeArgument)
    : mWakeStreaming(wakeStreaming), mpWakeArgument(wakeArgument)
{
    // One zeroed allocation is split into one slice per stream voice, each holding kRingFrames *
    // kMaxSourceChannels floats.
    const size_t streamFloats = size_t(StreamVoiceBuffer::kRingFrames) * kMaxSourceChannels;
    mpStreamMemory = static_cast<f32*>(rkCategoryAlloc(RkCategory::Sound, kStreamVoices * streamFloats * sizeof(f32), 16));
    std::memset(mpStreamMemory, 0, kStreamVoices * streamFloats * sizeof(f32));
    for (u32 i = 0; i < kStreamVoices; ++i)
        mStreams[i].init(mpStreamMemory + i * streamFloats, decodeLock);
    for (u32 b = 0; b < kEffectBuses; ++b)
        mReverbSettings[b].bus = b;
    std::memset(mBus, 0, sizeof mBus);
    setReverbQuality(mReverbQuality);
}

SoundMixer::~SoundMixer()
{
    // Deactivating every voice stops the ADPCM readers. The stream memory is freed only after the
    // stream buffers are stopped.
    for (u32 i = 0; i < kVoices; ++i)
        deactivate(i);
    for (StreamVoiceBuffer& s : mStreams)
        s.stop();
    rkFreeAnywhere(mpStreamMemory);
}

void SoundMixer::setUnitLock(std::mutex* lock)
{
    for (auto& eq : mCategoryEqualisers)
        eq.setLock(lock);
    for (auto& eq : mBusEq)
        eq.setLock(lock);
    for (auto& bus : mEffectEq)
        for (auto& eq : bus)
            eq.setLock(lock);
}

void SoundMixer::setOutputChannels(u32 channels)
{
    // Any count other than 6 means stereo output.
    mChannels = channels == 6 ? 6 : 2;
    setReverbQuality(mReverbQuality);
}

void SoundMixer::setReverbQuality(s32 quality)
{
    // Quality 0 leaves every plan off, and quality 1 runs one unit. Quality 2 runs two units for
    // stereo and three for six channels, each with its own x and y passed to designReverb. Each
    // bit of a mask selects a bus channel the unit plays into.
    mReverbQuality = quality < 0 ? 0 : quality > 2 ? 2 : quality;
    struct Plan {
        bool on;
        f32 x, y;
        u32 mask;
    };
    Plan plans[kMainReverbUnits] = {};
    if (mReverbQuality == 1) {
        plans[0] = {true, 0.0f, 0.0f, 0x37};
    } else if (mReverbQuality == 2 && mChannels == 2) {
        plans[0] = {true, 0.0f, 0.0f, 0x11};
        plans[1] = {true, 0.5f, 0.05f, 0x22};
    } else if (mReverbQuality == 2) {
        plans[0] = {true, 0.0f, 0.0f, 0x01};
        plans[1] = {true, 0.5f, 0.05f, 0x02};
        plans[2] = {true, 1.0f, 0.1f, 0x30};
    }
    for (u32 u = 0; u < kMainReverbUnits; ++u) {
        // A unit is cleared only when it switches from off to on, so a running unit keeps its tail
        // across a reconfiguration.
        if (plans[u].on && !mRoute[u].on)
            mReverb[u].clear();
        mRoute[u] = {plans[u].on, plans[u].mask};
        // Every main unit, even one that is off, is designed from bus 0's settings.
        mReverb[u].configure(designReverb(mReverbSettings[0], plans[u].x, plans[u].y, u < 2));
    }
}

void SoundMixer::setReverbSettings(u32 bus, const SoundReverbSettings& settings)
{
    if (bus >= kEffectBuses)
        return;
    mReverbSettings[bus] = settings;
    mReverbSettings[bus].bus = bus;
    if (bus == 0) {
        setReverbQuality(mReverbQuality);
        return;
    }
    // Bus b uses unit 3 + b - 1; for example, bus 2 uses unit 4. The unit stays on from then on.
    const u32 unit = kMainReverbUnits + bus - 1;
    if (!mRoute[unit].on)
        mReverb[unit].clear();
    mRoute[unit] = {true, 0x37};
    mReverb[unit].configure(designReverb(settings, 0.0f, 0.0f, false));
}

void SoundMixer::deactivate(u32 voice)
{
    VoiceState& s = mState[voice];
    s.adpcm.stop();
    s.started = false;
    mParams[voice].active = 0;
    mParams[voice].source = nullptr;
}

void SoundMixer::mixRamped(f32* out, const f32* in, f32 from, f32 to)
{
    if (from == to)
        v4MixInto(out, in, to, kBlockFrames);
    else
        v4MixIntoRamp(out, in, from, to, kBlockFrames);
}

void SoundMixer::renderVoice(u32 index)
{
    MixerVoiceParams& p = mParams[index];
    VoiceState& s = mState[index];
    const bool stream = index >= kFirstStreamVoice;
    // A new serial restarts the source. The previous gains are copied from the current ones so the
    // first block is not ramped from the old sound's level.
    if (!s.started || s.serial != p.serial) {
        s.adpcm.stop();
        s.resampler.reset();
        s.serial = p.serial;
        s.started = true;
        s.finished.store(false, std::memory_order_release);
        std::memcpy(s.previousGains, p.gains, sizeof s.previousGains); // a new voice starts at its level
        std::memcpy(s.previousEffect, p.effectGains, sizeof s.previousEffect);
        // Only effect voices read their source, through the ADPCM reader. Stream voices read their
        // ring buffer.
        if (!stream && p.source)
            s.adpcm.start(*static_cast<rSoundSourceADPCM*>(p.source));
    }
    const u32 channels = p.channels > kMaxSourceChannels ? kMaxSourceChannels : p.channels;
    f32* window[kMaxSourceChannels];
    f32* out[kMaxSourceChannels];
    for (u32 c = 0; c < kMaxSourceChannels; ++c) {
        window[c] = mWindow[c];
        out[c] = mVoiceOut[c];
    }
    const u32 step = VoiceResampler::stepFor(p.pitchCents);
    bool rendered;
    if (stream) {
        StreamVoiceBuffer& buffer = mStreams[index - kFirstStreamVoice];
        // A stream whose channel count differs or that has finished renders nothing. Its previous
        // gains are then not updated.
        if (buffer.channels() != channels || buffer.finished())
            return;
        rendered = s.resampler.render(buffer, channels, step, window, out);
        // The buffer reports its end when advanced by what the resampler consumed; that sets the
        // voice's finished flag.
        if (rendered && buffer.advance(s.resampler.consumed()))
            s.finished.store(true, std::memory_order_release);
        // The refill signal is taken every block, and the wake callback runs only when one was
        // raised.
        if (buffer.takeRefillSignal() && mWakeStreaming)
            mWakeStreaming(mpWakeArgument);
    } else {
        if (s.adpcm.finished()) {
            s.finished.store(true, std::memory_order_release);
            return;
        }
        rendered = s.resampler.render(s.adpcm, channels, step, window, out);
    }
    if (!rendered)
        return;

    // The voice's low-pass stage has the coefficient 1: it passes the signal as it is.
    f32* dry[kBusChannels];
    // The category equaliser is used only when category EQ is on, eqNo is in range and that unit
    // is active. Otherwise the voice goes straight to the bus.
    const bool throughEq = mCategoryEq && p.eqNo >= 0 && p.eqNo < s32(kCategoryEqualisers) &&
                           mCategoryEqualisers[p.eqNo].active();
    for (u32 c = 0; c < kBusChannels; ++c)
        dry[c] = throughEq ? mCategoryInput[p.eqNo][c] : mBus[c];
    // Pairs silent in both the last and this block are skipped. The others ramp from last block's
    // gain to this one's across the block.
    for (u32 k = 0; k < channels; ++k)
        for (u32 c = 0; c < kBusChannels; ++c)
            if (p.gains[k][c] != 0.0f || s.previousGains[k][c] != 0.0f)
                mixRamped(dry[c], out[k], s.previousGains[k][c], p.gains[k][c]);

    // An out-of-range effectNo falls back to bus 0.
    const u32 bus = p.effectNo < kEffectBuses ? p.effectNo : 0;
    const bool throughEffectEq = p.effectEqNo >= 0 && p.effectEqNo < s32(kEffectEqualisers) &&
                                 mEffectEq[bus][p.effectEqNo].active();
    f32* send = throughEffectEq ? mEffectEqInput[bus][p.effectEqNo] : mEffectBus[bus];
    for (u32 k = 0; k < channels; ++k)
        if (p.effectGains[k] != 0.0f || s.previousEffect[k] != 0.0f)
            mixRamped(send, out[k], s.previousEffect[k], p.effectGains[k]);

    // This block's gains become the next block's ramp start; the early returns above skip this.
    std::memcpy(s.previousGains, p.gains, sizeof s.previousGains);
    std::memcpy(s.previousEffect, p.effectGains, sizeof s.previousEffect);
}

void SoundMixer::runUnits()
{
    // Each active category equaliser processes its input in place, and the result is added at
    // unity gain into the bus.
    for (u32 e = 0; e < kCategoryEqualisers; ++e) {
        sSoundN::MultiBandEQUnit& eq = mCategoryEqualisers[e];
        if (!mCategoryEq || !eq.active())
            continue;
        f32* planes[kBusChannels];
        for (u32 c = 0; c < kBusChannels; ++c)
            planes[c] = mCategoryInput[e][c];
        eq.render(planes, kBusChannels);
        for (u32 c = 0; c < kBusChannels; ++c)
            v4MixInto(mBus[c], mCategoryInput[e][c], 1.0f, kBlockFrames);
    }
    for (u32 b = 0; b < kEffectBuses; ++b) {
        for (u32 e = 0; e < kEffectEqualisers; ++e) {
            sSoundN::MultiBandEQUnit& eq = mEffectEq[b][e];
            if (!eq.active())
                continue;
            f32* plane = mEffectEqInput[b][e];
            eq.render(&plane, 1);
            v4MixInto(mEffectBus[b], plane, 1.0f, kBlockFrames);
        }
        // The bus equaliser runs after the effect-equaliser outputs are added, so it shapes the
        // whole effect bus.
        if (mBusEq[b].active()) {
            f32* plane = mEffectBus[b];
            mBusEq[b].render(&plane, 1);
        }
    }
    // Each unit works on a copy of its effect bus, so bus 0's three main units all read the same
    // unprocessed signal. Each unit's output is added to every bus channel set in its mask.
    for (u32 u = 0; u < kMainReverbUnits + kEffectBuses - 1; ++u) {
        if (!mRoute[u].on)
            continue;
        const u32 bus = u < kMainReverbUnits ? 0 : u - kMainReverbUnits + 1;
        std::memcpy(mUnitScratch, mEffectBus[bus], sizeof mUnitScratch);
        f32* plane = mUnitScratch;
        mReverb[u].render(&plane, 1);
        for (u32 c = 0; c < kBusChannels; ++c)
            if (mRoute[u].mask & (1u << c))
                v4MixInto(mBus[c], mUnitScratch, 1.0f, kBlockFrames);
    }
}

void SoundMixer::render(s16* out)
{
    FlushDenormals flush;
    std::memset(mBus, 0, sizeof mBus);
    std::memset(mEffectBus, 0, sizeof mEffectBus);
    // Only active equalisers' inputs are cleared, matching renderVoice, which writes only into
    // active ones.
    for (u32 e = 0; e < kCategoryEqualisers; ++e)
        if (mCategoryEqualisers[e].active())
            std::memset(mCategoryInput[e], 0, sizeof mCategoryInput[e]);
    for (u32 b = 0; b < kEffectBuses; ++b)
        for (u32 e = 0; e < kEffectEqualisers; ++e)
            if (mEffectEq[b][e].active())
                std::memset(mEffectEqInput[b][e], 0, sizeof mEffectEqInput[b][e]);

    // Paused voices (active 2) are skipped entirely and keep their position and previous gains.
    for (u32 v = 0; v < kVoices; ++v)
        if (mParams[v].active == 1 && mParams[v].source)
            renderVoice(v);
    runUnits();
    mPcm.mixBlock(mBus);
    mOutput.render(mBus, mChannels, out);
    mBlocks.fetch_add(1, std::memory_order_acq_rel);
}
