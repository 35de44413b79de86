#pragma once
// The mixer: renders one 5 ms block of every active voice into the six-channel bus, through the
// category equalisers, the effect buses (their equalisers and reverberation units) and the
// external PCM input, and on through the output stage to 16-bit samples. Everything it uses is
// allocated when it is made; rendering allocates nothing. The system calls it under its mixer
// lock; voice parameters are written by the frame update under the same lock.
#include <atomic>
#include <mutex>

#include "sound/adpcm_voice_reader.h"
#include "sound/multiband_eq.h"
#include "sound/output_stage.h"
#include "sound/pcm_input.h"
#include "sound/reverb_unit.h"
#include "sound/stream_voice_buffer.h"
#include "sound/voice_resampler.h"

class rSoundSource;

// What the mixer reads of a voice.
struct MixerVoiceParams {
    u8 active = 0; // 0 off, 1 playing, 2 paused
    u32 serial = 0; // a new serial starts the source from its beginning
    rSoundSource* source = nullptr;
    u32 channels = 1;
    f32 gains[snd::kMaxSourceChannels][snd::kBusChannels] = {}; // source channel to bus channel
    f32 effectGains[snd::kMaxSourceChannels] = {};              // source channel to its effect bus
    f32 pitchCents = 0.0f;                                       // base pitch + Doppler + shift
    s32 eqNo = -1, effectEqNo = -1;
    u32 effectNo = 0;
};

class SoundMixer {
    RK_ALLOCATE_FROM(RkCategory::Sound)

public:
    static constexpr u32 kVoices = snd::kEffectVoices + snd::kStreamVoices;
    static constexpr u32 kFirstStreamVoice = snd::kEffectVoices;
    static constexpr u32 kMainReverbUnits = 3;

    // `decodeLock` guards the stream voices' refill requests; `wakeStreaming` is called when a
    // block asked for a refill.
    SoundMixer(std::mutex* decodeLock, void (*wakeStreaming)(void*), void* wakeArgument);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // Settings (under the mixer lock).
    void setOutputChannels(u32 channels);
    u32 outputChannels() const { return mChannels; }
    void setReverbQuality(s32 quality);
    void setCategoryEq(bool on) { mCategoryEq = on; }
    // Bus 0 configures the three main units, buses 1 to 3 their own unit (on from then on).
    void setReverbSettings(u32 bus, const SoundReverbSettings& settings);
    OutputStage& outputStage() { return mOutput; }
    PcmInput& pcmInput() { return mPcm; }
    sSoundN::MultiBandEQUnit& categoryEqualiser(u32 i) { return mCategoryEqualisers[i]; }
    sSoundN::MultiBandEQUnit& busEqualiser(u32 bus) { return mBusEq[bus]; }
    sSoundN::MultiBandEQUnit& effectEqualiser(u32 bus, u32 i) { return mEffectEq[bus][i]; }
    // Every unit's setters take `lock`.
    void setUnitLock(std::mutex* lock);

    // Voices (under the mixer lock). deactivate() lets go of the voice's source at once.
    MixerVoiceParams& params(u32 voice) { return mParams[voice]; }
    void deactivate(u32 voice);
    StreamVoiceBuffer& streamBuffer(u32 streamIndex) { return mStreams[streamIndex]; }
    // Set once the voice's source has played to its end (read by the frame update).
    bool finished(u32 voice) const { return mState[voice].finished.load(std::memory_order_acquire); }

    // One block into `out` (240 frames of outputChannels() samples).
    void render(s16* out);
    u64 blocks() const { return mBlocks.load(std::memory_order_acquire); }
    const f32 (&bus() const)[snd::kBusChannels][snd::kBlockFrames] { return mBus; }

private:
    struct VoiceState {
        u32 serial = 0;
        bool started = false;
        VoiceResampler resampler;
        AdpcmVoiceReader adpcm;
        f32 previousGains[snd::kMaxSourceChannels][snd::kBusChannels] = {};
        f32 previousEffect[snd::kMaxSourceChannels] = {};
        std::atomic<bool> finished{false};
    };
    struct ReverbRoute {
        bool on = false;
        u32 mask = 0; // bus channels it plays into
    };

    void renderVoice(u32 index);
    void runUnits();
    static void mixRamped(f32* out, const f32* in, f32 from, f32 to);

    alignas(16) f32 mBus[snd::kBusChannels][snd::kBlockFrames];
    alignas(16) f32 mEffectBus[snd::kEffectBuses][snd::kBlockFrames];
    alignas(16) f32 mCategoryInput[snd::kCategoryEqualisers][snd::kBusChannels][snd::kBlockFrames];
    alignas(16) f32 mEffectEqInput[snd::kEffectBuses][snd::kEffectEqualisers][snd::kBlockFrames];
    alignas(16) f32 mVoiceOut[snd::kMaxSourceChannels][snd::kBlockFrames];
    alignas(16) f32 mUnitScratch[snd::kBlockFrames];
    alignas(16) f32 mWindow[snd::kMaxSourceChannels][VoiceResampler::kMaxWindow];

    MixerVoiceParams mParams[kVoices];
    VoiceState mState[kVoices];
    StreamVoiceBuffer mStreams[snd::kStreamVoices];
    f32* mpStreamMemory = nullptr;

    sSoundN::MultiBandEQUnit mCategoryEqualisers[snd::kCategoryEqualisers];
    sSoundN::MultiBandEQUnit mBusEq[snd::kEffectBuses];
    sSoundN::MultiBandEQUnit mEffectEq[snd::kEffectBuses][snd::kEffectEqualisers];
    // Units 0..2 are bus 0's; unit 3 + b - 1 is bus b's (b = 1..3).
    SoundReverbUnit mReverb[kMainReverbUnits + snd::kEffectBuses - 1];
    ReverbRoute mRoute[kMainReverbUnits + snd::kEffectBuses - 1];
    SoundReverbSettings mReverbSettings[snd::kEffectBuses];
    PcmInput mPcm;
    OutputStage mOutput;

    u32 mChannels = 2;
    s32 mReverbQuality = 2;
    bool mCategoryEq = true;
    void (*mWakeStreaming)(void*);
    void* mpWakeArgument;
    std::atomic<u64> mBlocks{0};
};
