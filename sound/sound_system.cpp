/*
 * Sets up and runs the sound system: its effect and stream voices, mixer, output device or file,
 * and user settings. Construction takes options, from the environment by default. It numbers the
 * voices, creates the mixer, opens the output, sets speaker angles and defaults, registers
 * settings items, installs the request handler and starts the threads. Destruction stops the
 * threads before closing the output and deleting the mixer. Output changes and the limiter and
 * reverb settings are made under mMixerLock, the lock also given to the mixer. The quality setters
 * all pass through setQuality, which clears voices and queues and resets defaults but keeps master
 * volumes.
 */
#include "sound/sound_system.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/settings_catalogue.h"
#include "resource/resource_system.h"
#include "sound/sound_curves.h"
#include "sound/sound_mixer.h"
#include "sound/sound_output.h"
#include "sound/sound_request_player.h"

RK_REGISTER_CLASS(sSoundN, cSystem)

namespace {

sSoundN::Options programOptions()
{
    sSoundN::Options options;
    // A non-empty QT_SOUND_WAV switches the output to a wave file at that path; otherwise the
    // Options defaults stand.
    if (const char* wave = std::getenv("QT_SOUND_WAV"); wave && *wave) {
        options.output = sSoundN::Output::WaveFile;
        options.waveFile = wave;
    }
    return options;
}

// Signals the auto-reset event it is given; the mixer receives it together with &mStreamWake.
void wakeStreaming(void* event) { static_cast<platform::AutoResetEvent*>(event)->set(); }

} // namespace

sSoundN::sSoundN() { construct(programOptions()); }

sSoundN::sSoundN(const Options& options) { construct(options); }

void sSoundN::construct(const Options& options)
{
    mOptions = options;
    // Without a clock in the options, the system frame clock is used.
    mpClock = options.clock ? options.clock : &rkSystemFrameClock();
    for (u32 i = 0; i < snd::kEffectVoices; ++i)
        mEffectVoices[i].index = u16(i);
    for (u32 i = 0; i < snd::kStreamVoices; ++i) {
        mStreamVoices[i].index = u16(i);
        mStreamVoices[i].stream = true;
    }
    // The mixer must exist before openOutput, which sets its channel count. The threads start
    // last, after everything they use is set up.
    mpMixer = new SoundMixer(&mDecodeLock, wakeStreaming, &mStreamWake);
    mpMixer->setUnitLock(&mMixerLock);
    if (options.output == Output::WaveFile)
        mWaveFile = options.waveFile.c_str();
    openOutput();
    setDefaultSpeakerAngles();
    resetDefaults(false);
    registerItems();
    installRequestHandler(&soundRequestPlayer());
    startThreads();
}

sSoundN::~sSoundN()
{
    // The stream buffers are stopped under the stream voice lock only after the threads and output
    // are gone; the mixer is deleted last.
    mStopped = true;
    cleanup();
    stopThreads();
    closeOutput();
    setCurveSet(nullptr);
    setDirectionalSet(nullptr);
    {
        std::lock_guard<std::mutex> voices(mStreamVoiceLock);
        for (u32 i = 0; i < snd::kStreamVoices; ++i)
            mpMixer->streamBuffer(i).stop();
    }
    delete mpMixer;
}

void sSoundN::registerItems()
{
    using Item = RkSettingsItem;
    // Voice count settings are limited to 16 through kEffectVoices.
    if (Item* item = RkSettingsCatalogue::registerItem(
            Item::accessor("SeVoiceNum", RK_PT_U32, this, rkGetter<&sSoundN::seVoiceNum>, rkSetter<&sSoundN::setSeVoiceNum>),
            Item::KIND_INTEGER, Item::GROUP_SOUNDS))
        item->setRange(s32(16), s32(snd::kEffectVoices));
    // The null name ends the list.
    static const Item::Value kQualities[] = {{"NONE", RQ_NONE}, {"LOW", RQ_LOW}, {"HIGH", RQ_HIGH}, {nullptr, 0}};
    if (Item* item = RkSettingsCatalogue::registerItem(
            Item::accessor("ReverbQuality", RK_PT_S32, this, rkGetter<&sSoundN::reverbQuality>,
                           rkSetter<&sSoundN::setReverbQuality>),
            Item::KIND_ENUM, Item::GROUP_SOUNDS))
        item->setValues(kQualities);
    RkSettingsCatalogue::registerItem(
        Item::accessor("CategoryEQ", RK_PT_BOOL, this, rkGetter<&sSoundN::categoryEq>, rkSetter<&sSoundN::setCategoryEq>),
        Item::KIND_SWITCH, Item::GROUP_SOUNDS);
}

void sSoundN::openOutput()
{
    std::string error;
    // Six channels are asked for; the count actually used comes from the output.
    const u32 wanted = 6;
    switch (mOptions.output) {
    case Output::Device:
        mpOutput = DeviceSoundOutput::open(wanted, error);
        if (!mpOutput)
            std::fprintf(stderr, "Sound: no sound device (%s); the mixer runs on its own clock.\n", error.c_str());
        break;
    case Output::WaveFile:
        mpOutput = WaveFileOutput::create(mOptions.waveFile, 2, error);
        if (!mpOutput)
            std::fprintf(stderr, "Sound: %s; nothing is written.\n", error.c_str());
        break;
    case Output::Given:
        // Ownership of givenOutput passes to mpOutput, and the option is nulled so it is not taken
        // twice.
        mpOutput.reset(mOptions.givenOutput);
        mOptions.givenOutput = nullptr; // taken
        break;
    case Output::None:
        break;
    }
    // Without an output, 2 channels are used and the device is marked disabled; the mixer learns
    // the count under its lock.
    mChannels = mpOutput ? mpOutput->channels() : 2;
    mDeviceEnable = mpOutput != nullptr;
    mDeviceDriver = mpOutput ? mpOutput->driverName() : "";
    mDeviceName = mpOutput ? mpOutput->deviceName() : "";
    std::lock_guard<std::mutex> lock(mMixerLock);
    mpMixer->setOutputChannels(mChannels);
    mOutputLost = false;
}

void sSoundN::closeOutput()
{
    std::lock_guard<std::mutex> lock(mMixerLock);
    mpOutput.reset();
    mDeviceEnable = false;
}

// Frame N sees the output lost, closes it and sets mRecreateOutput. Frame N+1 reopens it only for
// device output. Other outputs stay closed, but the flag is cleared either way.
void sSoundN::reopenLostOutput()
{
    // A lost device is let go of in one frame and asked for again in the next.
    if (mRecreateOutput) {
        mRecreateOutput = false;
        if (mOptions.output == Output::Device)
            openOutput();
        return;
    }
    bool lost;
    {
        std::lock_guard<std::mutex> lock(mMixerLock);
        // The lost flag is read under the lock, which is released before closeOutput takes it
        // again, since std::mutex is not recursive.
        lost = mOutputLost && mpOutput;
    }
    if (lost) {
        closeOutput();
        mRecreateOutput = true;
    }
}

void sSoundN::resetDefaults(bool keepMasterVolumes)
{
    // Every listener is reset and listener 0 becomes active. Master volumes go to 127 unless they
    // are kept.
    for (Listener& l : mListeners)
        l = Listener{};
    mActiveListeningIndex = 0;
    if (!keepMasterVolumes)
        for (u32& v : mMasterVolume)
            v = 127;
    mDopplerMasterScaler = 1.0f;
    mSonicSpeed = 340029.0f;
    mLimitterThreshold = 0.9f;
    mLimitterResponseRate = 0.8f;
    std::lock_guard<std::mutex> lock(mMixerLock);
    // The limiter values are copied into the mixer's output stage, the stage is reset, and the
    // displayed scale goes back to 1.
    mpMixer->outputStage().threshold = mLimitterThreshold;
    mpMixer->outputStage().responseRate = mLimitterResponseRate;
    mpMixer->outputStage().reset();
    mCurrentLimitterScale = 1.0f;
    mpMixer->setReverbQuality(mReverbQuality);
    mpMixer->setCategoryEq(mCategoryEQ);
}

void sSoundN::setQuality(u32 seVoices, u32 streamVoices, s32 reverbQuality, bool categoryEq, bool voiceLowPass)
{
    // Voice counts are capped at the fixed pool sizes. Reverb quality is clamped to RQ_NONE
    // through 3, so 7 becomes 3.
    mSeVoiceNum = seVoices > snd::kEffectVoices ? snd::kEffectVoices : seVoices;
    mStreamVoiceNum = streamVoices > snd::kStreamVoices ? snd::kStreamVoices : streamVoices;
    mReverbQuality = reverbQuality < RQ_NONE ? RQ_NONE : reverbQuality > 3 ? 3 : reverbQuality;
    mCategoryEQ = categoryEq;
    mVoiceLPF = voiceLowPass;
    clearVoicesAndQueues();
    // The user's master volumes stay: the music volume of the settings is one of them.
    resetDefaults(true);
}

// Each setter passes the current other values, so only one setting changes, but every call still
// clears voices and queues.
void sSoundN::setSeVoiceNum(u32 count) { setQuality(count, mStreamVoiceNum, mReverbQuality, mCategoryEQ, mVoiceLPF); }

void sSoundN::setReverbQuality(s32 quality) { setQuality(mSeVoiceNum, mStreamVoiceNum, quality, mCategoryEQ, mVoiceLPF); }

void sSoundN::setCategoryEq(bool on) { setQuality(mSeVoiceNum, mStreamVoiceNum, mReverbQuality, on, mVoiceLPF); }

void sSoundN::setMasterVolume(u32 category, u32 volume)
{
    // Unknown categories are ignored and volumes are capped: 200 becomes 127.
    if (category < snd::kCategoryCount)
        mMasterVolume[category] = volume > 127 ? 127 : volume;
}

void sSoundN::setSpeakerAngles(f32 leftFront, f32 rightFront, f32 leftRear, f32 rightRear)
{
    // !(v >= low) sends NaN to the lower bound. A NaN front angle becomes 0, and a rear angle of
    // 0.3 becomes 0.5.
    auto clamp = [](f32 v, f32 low, f32 high) { return !(v >= low) ? low : v > high ? high : v; };
    mSpeakerAngle[0] = clamp(leftFront, 0.0f, 0.5f);
    mSpeakerAngle[1] = clamp(rightFront, 0.0f, 0.5f);
    mSpeakerAngle[2] = clamp(leftRear, 0.5f, 1.0f);
    mSpeakerAngle[3] = clamp(rightRear, 0.5f, 1.0f);
    mLayout = speakerLayoutFrom(mSpeakerAngle[0], mSpeakerAngle[1], mSpeakerAngle[2], mSpeakerAngle[3]);
}

void sSoundN::setListenerMatrix(u32 index, const RkMatrix44& listener)
{
    // index & 3 picks one of four listeners: index 5 selects listener 1.
    Listener& l = mListeners[index & 3];
    l.listener = listener;
    // The listening matrix is the inverse of the listener matrix; a singular matrix gives identity
    // instead.
    if (!rkInverse(listener, l.listening))
        l.listening = RkMatrix44::identity();
}

void sSoundN::setListeningMatrix(u32 index, const RkMatrix44& listening)
{
    Listener& l = mListeners[index & 3];
    l.listening = listening;
    if (!rkInverse(listening, l.listener))
        l.listener = RkMatrix44::identity();
}

namespace {

void swapReference(cResource*& slot, cResource* next)
{
    // Returning on the same pointer keeps its count unchanged. Passing null only releases the old
    // one, and without a resource system only the slot changes.
    if (slot == next)
        return;
    sResource* resources = sResource::sInstance;
    if (next && resources)
        resources->addRef(next);
    if (slot && resources)
        resources->release(slot);
    slot = next;
}

} // namespace

void sSoundN::setCurveSet(cResource* set) { swapReference(mpSoundCurveSet, set); }

void sSoundN::setDirectionalSet(cResource* set) { swapReference(mpSoundDirectionalSet, set); }

void sSoundN::setReverbSettings(u32 bus, const SoundReverbSettings& settings)
{
    std::lock_guard<std::mutex> lock(mMixerLock);
    mpMixer->setReverbSettings(bus, settings);
}

sSoundN::MultiBandEQUnit& sSoundN::categoryEqualiser(u32 index)
{
    // Indices wrap with modulo, so any value selects an existing equaliser.
    return mpMixer->categoryEqualiser(index % snd::kCategoryEqualisers);
}

sSoundN::MultiBandEQUnit& sSoundN::busEqualiser(u32 bus) { return mpMixer->busEqualiser(bus % snd::kEffectBuses); }

sSoundN::MultiBandEQUnit& sSoundN::effectEqualiser(u32 bus, u32 index)
{
    return mpMixer->effectEqualiser(bus % snd::kEffectBuses, index % snd::kEffectEqualisers);
}

// The PCM input calls forward to the mixer's input, keyed by the caller's key.
bool sSoundN::acquirePcmInput(u64 key, u32 channels, u32 bits) { return mpMixer->pcmInput().acquire(key, channels, bits); }
void sSoundN::releasePcmInput(u64 key) { mpMixer->pcmInput().release(key); }
void sSoundN::setPcmInputVolume(u64 key, u32 volume) { mpMixer->pcmInput().setVolume(key, volume); }
void sSoundN::setPcmInputEnabled(u64 key, bool enabled) { mpMixer->pcmInput().setEnabled(key, enabled); }
void sSoundN::startPcmInput(u64 key) { mpMixer->pcmInput().start(key); }
void sSoundN::stopPcmInput(u64 key) { mpMixer->pcmInput().stop(key); }
size_t sSoundN::writePcmInput(u64 key, const void* data, size_t bytes) { return mpMixer->pcmInput().write(key, data, bytes); }
size_t sSoundN::pcmInputQueued() const { return mpMixer->pcmInput().queuedBytes(); }

// The channel count set by the last openOutput, or 2 without an output.
u32 sSoundN::outputChannels() const { return mChannels; }

u64 sSoundN::blocksRendered() const { return mpMixer->blocks(); }

f32 sSoundN::limiterScale() const { return mCurrentLimitterScale; }
