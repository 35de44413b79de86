#pragma once
// The sound system: a software mixer. Game code posts commands (play request N of a table, stop,
// pause, resume, set a parameter) into queues; the frame update turns them into voices, moves
// their envelopes, timers and positions and computes their gains; a mixer thread renders the
// voices in 5 ms blocks into a six-channel bus, through the category equalisers, the effect
// buses with their reverberation and a peak limiter, to 16-bit output; a streaming thread keeps
// the stream voices (music, ambience) decoded ahead.
//
// Output goes to the sound device (platform/audio_output.h) at 48000 Hz in two channels, or six
// when the device offers them, at most 50 ms ahead. Without a device the mixer runs on a 5 ms
// timer and writes nothing. QT_SOUND_WAV=<file> writes the mixed output to a WAV file instead of
// the device (the read-only member "WaveFile" shows which).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/frame_clock.h"
#include "foundation/math_matrix.h"
#include "foundation/string.h"
#include "foundation/system.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "sound/sound_constants.h"
#include "sound/sound_panning.h"
#include "sound/sound_voice.h"

class SoundMixer;
class SoundOutput;
class SoundDistanceCurves;
class SoundDirectionalCurves;
struct SoundReverbSettings;

// Turns play commands into voices: the request tables' playback (priorities, limits, random
// choices, links) lives there, on top of the voice operations of sSoundN.
class SoundRequestHandler {
public:
    virtual ~SoundRequestHandler() = default;
    // A PLAY command of the effect queue.
    virtual void playEffect(sSoundN& sound, const SoundCommand& command) = 0;
    // A PLAY (run) command of the stream queue.
    virtual void runStream(sSoundN& sound, const SoundCommand& command) = 0;
    // The request a stop of `requestNo` goes on to, -1 when none.
    virtual s32 linkedRequest(cResource* /*table*/, s32 /*requestNo*/) { return -1; }
};

// Where a joint of a model unit lies in the world, for voices attached to one.
using SoundJointLocator = bool (*)(cUnit* unit, u32 joint, RkMatrix44& world);

class sSoundN : public cSystem {
    QT_SYSTEM_BODY(sSoundN)

public:
    class DSPUnit;
    class MultiBandEQUnit;

    enum ReverbQuality : s32 { RQ_NONE = 0, RQ_LOW = 1, RQ_HIGH = 2 };
    static constexpr u32 kEffectQueueSize = 1024;
    static constexpr u32 kStreamQueueSize = 128;

    enum class Output { Device, None, WaveFile, Given };
    struct Options {
        RkFrameClock* clock = nullptr; // null: the system clock
        Output output = Output::Device;
        std::string waveFile;              // Output::WaveFile
        SoundOutput* givenOutput = nullptr; // Output::Given; the system takes it
        // Blocks render only through renderBlocks() (tests, frame capture) instead of on the clock.
        bool manualPacing = false;
        bool threads = true; // without: renderBlocks() and streamingPass() are called by the owner
    };

    // The program's: the device, or the WAV file QT_SOUND_WAV names.
    sSoundN();
    explicit sSoundN(const Options& options);
    ~sSoundN() override;

    void move() override;
    // Stops every voice and empties the queues.
    void cleanup() override;
    void addProperties(RkPropertyList& list) override;
    void addMenuProperties(RkPropertyList& list) override;

    // Commands (any thread). False when the frame's queue is full and the command was dropped.
    bool post(const SoundCommand& command);
    bool postStream(const SoundCommand& command);
    bool play(cResource* table, s32 requestNo, s64 owner = -1);
    bool playAt(cResource* table, s32 requestNo, const RkVec3& position, s64 owner = -1);
    bool playAtJoint(cResource* table, s32 requestNo, cUnit* model, u32 joint, s64 owner = -1);
    bool stop(cResource* table, s32 requestNo = -1, s64 owner = -1, u8 mode = 0);
    bool setParameter(cResource* table, s32 requestNo, s64 owner, u32 code, s32 value, f32 real = 0.0f);
    // At once (main thread): every voice of a request table, of a package, of a stream table.
    void stopTable(cResource* table);
    void stopPackage(cResource* package);
    void stopStreamTable(cResource* table);
    void installRequestHandler(SoundRequestHandler* handler) { mpRequestHandler = handler; }
    void installJointLocator(SoundJointLocator locator) { mJointLocator = locator; }

    // Voices, for the request handler (main thread, during the frame update or between frames).
    u32 effectVoicesInUse() const { return mSeVoiceNum; }
    u32 streamVoicesInUse() const { return mStreamVoiceNum; }
    SoundVoice& effectVoice(u32 index) { return mEffectVoices[index]; }
    SoundVoice& streamVoice(u32 index) { return mStreamVoices[index]; }
    // A voice that is not allocated, has no start pending and waits on no delay; null when none.
    SoundVoice* freeEffectVoice();
    SoundVoice* freeStreamVoice();
    // Fills a free voice and starts it (at once, or after its delay). The voice holds a reference
    // to its source, table and package while it lives. False when the setup is unusable (no
    // source, a source of the wrong kind for the pool).
    bool startVoice(SoundVoice& voice, const SoundVoiceSetup& setup);
    // A free voice of the right pool, started; null when none is free or the setup is unusable.
    SoundVoice* playSource(const SoundVoiceSetup& setup);
    // Mode 0: stop at once; 1: through the envelope's release.
    void stopVoice(SoundVoice& voice, u8 mode = 0);
    // Frees a voice now, for a request that takes it over.
    void freeVoiceNow(SoundVoice& voice) { freeVoice(voice); }
    void pauseVoice(SoundVoice& voice);
    void resumeVoice(SoundVoice& voice);
    // A set-parameter code (sound_parameters.h) on one voice, then clamped.
    void applyParameter(SoundVoice& voice, const SoundCommand& command);
    // Whether the mixer has played the voice's source to its end.
    bool sourceFinished(const SoundVoice& voice) const;

    // Curves: the system holds one reference to each set.
    void setCurveSet(cResource* set);
    void setDirectionalSet(cResource* set);
    cResource* curveSet() const { return mpSoundCurveSet; }
    cResource* directionalSet() const { return mpSoundDirectionalSet; }

    // Listeners: the listener's world matrix (its position in the last row).
    void setListenerMatrix(u32 index, const RkMatrix44& listener);
    const RkMatrix44& listenerMatrix(u32 index) const { return mListeners[index & 3].listener; }
    const RkMatrix44& listeningMatrix(u32 index) const { return mListeners[index & 3].listening; }
    void setListenerMute(u32 index, bool mute) { mListeners[index & 3].mute = mute; }
    bool listenerMute(u32 index) const { return mListeners[index & 3].mute; }
    // World to listener space; the listener's matrix follows.
    void setListeningMatrix(u32 index, const RkMatrix44& listening);
    void setActiveListener(u32 index) { mActiveListeningIndex = index & 3; }
    void setMasterVolume(u32 category, u32 volume);
    u32 masterVolume(u32 category) const { return category < snd::kCategoryCount ? mMasterVolume[category] : 0; }
    // Front angles clamped to 0..0.5, rear to 0.5..1.
    void setSpeakerAngles(f32 leftFront, f32 rightFront, f32 leftRear, f32 rightRear);
    void setDefaultSpeakerAngles() { setSpeakerAngles(0.25f, 0.25f, 0.75f, 0.75f); }
    void setItuSpeakerAngles() { setSpeakerAngles(0.1666667f, 0.1666667f, 0.611111f, 0.611111f); }
    const SpeakerLayout& speakerLayout() const { return mLayout; }

    // Quality: stops every voice, empties the queues and returns the listeners, Doppler, speed
    // of sound and limiter to their defaults; master volumes, curves, speaker angles and
    // equalisers are kept.
    void setQuality(u32 seVoices, u32 streamVoices, s32 reverbQuality, bool categoryEq, bool voiceLowPass);
    void setSeVoiceNum(u32 count);
    void setReverbQuality(s32 quality);
    void setCategoryEq(bool on);
    u32 seVoiceNum() const { return mSeVoiceNum; }
    s32 reverbQuality() const { return mReverbQuality; }
    bool categoryEq() const { return mCategoryEQ; }

    // Effect bus settings (bus 0..3); buses 1 to 3 get their reverberation when first set.
    void setReverbSettings(u32 bus, const SoundReverbSettings& settings);
    // The equalisers: category 0..3; an effect bus's own, and its four effect equalisers.
    MultiBandEQUnit& categoryEqualiser(u32 index);
    MultiBandEQUnit& busEqualiser(u32 bus);
    MultiBandEQUnit& effectEqualiser(u32 bus, u32 index);

    // The external PCM input (the movie player): one owner at a time, keyed.
    bool acquirePcmInput(u64 key, u32 channels, u32 bitsPerSample);
    void releasePcmInput(u64 key);
    void setPcmInputVolume(u64 key, u32 volume);
    void setPcmInputEnabled(u64 key, bool enabled);
    void startPcmInput(u64 key);
    void stopPcmInput(u64 key);
    // The bytes taken (whole frames); 0 when the ring is full or the key does not own the input.
    size_t writePcmInput(u64 key, const void* data, size_t bytes);
    // Bytes written but not yet mixed.
    size_t pcmInputQueued() const;

    // Mixer.
    u32 outputChannels() const;
    bool deviceEnabled() const { return mDeviceEnable; }
    // Manual pacing: renders `count` blocks now (stream halves that are due are decoded first,
    // on this thread, so no voice runs dry however fast blocks are asked for).
    void renderBlocks(u32 count);
    // One pass of each thread, for owners without threads: the mixer's renders the blocks that
    // are due by the clock (or by the device's queue); the streaming thread's decodes the stream
    // halves that were asked for.
    void mixerPass();
    void streamingPass();
    u64 blocksRendered() const;
    // The frame time the update uses instead of the main system's rate (0: the main system's).
    void setFixedFrameTime(f32 milliseconds) { mFixedFrameMs = milliseconds; }
    // Frame capture: while `output` is set, blocks are rendered only by renderBlocks() (neither
    // the clock nor the device asks for any) and go to `output` instead of the device; null
    // gives the mixer back to its clock and its output. `output` must have outputChannels()
    // channels and stay alive until it is taken away again.
    void divertOutput(SoundOutput* output);
    bool outputDiverted() const;
    f32 limiterScale() const;

    // Published members.
    cResource* mpSoundCurveSet = nullptr;
    cResource* mpSoundDirectionalSet = nullptr;
    u32 mActiveListeningIndex = 0;
    f32 mSonicSpeed = 340029.0f;
    u32 mMasterVolume[snd::kCategoryCount] = {127, 127, 127, 127, 127};
    f32 mDopplerMasterScaler = 1.0f;
    f32 mSpeakerAngle[4] = {0.25f, 0.25f, 0.75f, 0.75f}; // LeftFront, RightFront, LeftRear, RightRear
    bool mDeviceEnable = false;
    f32 mLimitterThreshold = 0.9f;
    f32 mLimitterResponseRate = 0.8f;
    f32 mCurrentLimitterScale = 1.0f;
    u32 mSeVoiceNum = snd::kEffectVoices;
    u32 mStreamVoiceNum = 4;
    bool mVoiceLPF = true;
    s32 mReverbQuality = RQ_HIGH;
    bool mCategoryEQ = true;
    RkString mWaveFile; // when set at start-up, the output goes there
    RkString mDeviceDriver;
    RkString mDeviceName;

private:
    struct Listener {
        RkMatrix44 listener;  // the listener in the world
        RkMatrix44 listening; // world to listener space
        bool mute = false;
        f32 volume = 1.0f;
    };
    struct FrameContext; // what the gain jobs read

    void construct(const Options& options);
    void registerItems();
    void resetDefaults(bool keepMasterVolumes);
    void clearVoicesAndQueues();
    void openOutput();
    void closeOutput();
    void reopenLostOutput();

    // Frame update steps (sound_frame_update.cpp).
    void runQueue(SoundCommand* queue, u32 count, bool streams);
    void runStop(const SoundCommand& command, bool streams);
    bool enqueue(SoundCommand* queue, u32& queued, u32 capacity, const SoundCommand& command);
    void takeAndRun(SoundCommand* queue, u32& queued, bool streams);
    void updateVoices(f32 frameMs);
    static void gainJob(void* context, intptr_t firstVoice);
    void advanceTimers(f32 frameMs);
    void executePending(SoundVoice& voice);
    void publishMixerParameters();
    void freeVoice(SoundVoice& voice);
    void refreshPosition(SoundVoice& voice);

    // Threads (sound_threads.cpp).
    void mixerThreadMain();
    void streamingThreadMain();
    void startThreads();
    void stopThreads();
    bool blockDue(s64 now);
    // One block rendered and handed to the output (mixer lock held).
    void renderBlockLocked();

    Options mOptions;
    RkFrameClock* mpClock = nullptr;
    SoundMixer* mpMixer = nullptr;
    std::unique_ptr<SoundOutput> mpOutput;
    SoundOutput* mpDiverted = nullptr; // under the mixer lock
    bool mOutputLost = false;
    bool mRecreateOutput = false;
    u32 mChannels = 2;

    SoundVoice mEffectVoices[snd::kEffectVoices];
    SoundVoice mStreamVoices[snd::kStreamVoices];
    u32 mNextSerial = 1;

    std::mutex mQueueLock; // the command-queue lock
    SoundCommand mEffectQueue[kEffectQueueSize];
    SoundCommand mStreamQueue[kStreamQueueSize];
    u32 mEffectQueued = 0, mStreamQueued = 0;
    SoundCommand mRunning[kEffectQueueSize]; // the frame's commands while they run

    Listener mListeners[snd::kListeners];
    SpeakerLayout mLayout;
    SoundRequestHandler* mpRequestHandler = nullptr;
    SoundJointLocator mJointLocator = nullptr;

    mutable std::mutex mMixerLock;  // mixer parameters and block rendering
    std::recursive_mutex mStreamingLock; // the streaming pass
    std::mutex mStreamVoiceLock;    // a stream voice's decoder: start, stop and its turn in the pass
    std::mutex mDecodeLock;         // the stream voices' refill requests and filled flags
    platform::Thread mMixerThread;
    platform::Thread mStreamingThread;
    platform::AutoResetEvent mStreamWake;
    std::atomic<bool> mStopThreads{false};
    s64 mLastBlockTicks = 0;
    bool mOutputFailureSaid = false;
    alignas(16) s16 mBlockOut[snd::kBlockFrames * snd::kBusChannels];
    bool mStopped = false;
    f32 mFixedFrameMs = 0.0f;
};
