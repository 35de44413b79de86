// The frame update of the sound system: commands become voices, voices move (callbacks,
// positions, envelopes, gains, timers) and the mixer gets their new parameters.
#include <cstring>

#include "foundation/main_system.h"
#include "resource/resource.h"
#include "sound/sound_curves.h"
#include "sound/sound_gains.h"
#include "sound/sound_mixer.h"
#include "sound/sound_system.h"

// Built on updateVoices' stack and passed as void* to each gain job; the jobs only read it.
struct sSoundN::FrameContext {
    sSoundN* system;
    SoundGainContext gains;
    SoundListenerView listeners[snd::kListeners];
    f32 frameMs;
};

namespace {

// Jobs start at 0, 16, 32 and so on. With 40 voices, the last job covers 32..39 because each job
// stops at the total.
constexpr u32 kVoicesPerJob = 16;

} // namespace

void sSoundN::move()
{
    reopenLostOutput();

    // A positive fixed frame time wins. Otherwise 60 actual fps gives 16.67 ms, and with no main
    // instance or fps the frame is 1 ms.
    f32 frameMs = mFixedFrameMs;
    if (!(frameMs > 0.0f)) {
        const sMain* main = sMain::sInstance;
        frameMs = main && main->mActualFps > 0.0f ? 1000.0f / main->mActualFps : 1.0f;
    }

    // Order matters: commands run first, then voices, then timers execute pending changes, and the
    // mixer is published last, so it sees this frame's final state.
    takeAndRun(mEffectQueue, mEffectQueued, false);
    takeAndRun(mStreamQueue, mStreamQueued, true);
    updateVoices(frameMs);
    advanceTimers(frameMs);
    publishMixerParameters();
}

void sSoundN::takeAndRun(SoundCommand* queue, u32& queued, bool streams)
{
    u32 count;
    {
        // Commands posted while these run (callbacks, the handler) wait for the next frame.
        std::lock_guard<std::mutex> lock(mQueueLock);
        count = queued;
        // Copying into mRunning lets runQueue work after the lock is released, while the queue
        // takes new posts.
        for (u32 i = 0; i < count; ++i)
            mRunning[i] = queue[i];
        queued = 0;
    }
    runQueue(mRunning, count, streams);
}

void sSoundN::refreshPosition(SoundVoice& v)
{
    if (v.positionMode == SoundPositionMode::Joint) {
        RkMatrix44 world;
        cUnit* unit = v.unit.get();
        // When the unit is gone or the locator fails, the voice keeps its last position.
        if (unit && mJointLocator && mJointLocator(unit, v.joint, world)) {
            v.positionMatrix = world;
            v.position = world.translation();
        }
    } else {
        // Other modes rebuild the matrix from the stored position.
        v.positionMatrix = rkTranslation(v.position);
    }
    v.positionChanged = false;
}

void sSoundN::gainJob(void* contextPointer, intptr_t first)
{
    const FrameContext& context = *static_cast<const FrameContext*>(contextPointer);
    sSoundN& self = *context.system;
    const u32 total = self.mSeVoiceNum + snd::kStreamVoices;
    // Indices at or past mSeVoiceNum map into the stream voices.
    for (u32 i = u32(first); i < u32(first) + kVoicesPerJob && i < total; ++i) {
        SoundVoice& v = i < self.mSeVoiceNum ? self.mEffectVoices[i] : self.mStreamVoices[i - self.mSeVoiceNum];
        // Free voices still get gains when a start is pending or a delay is counting, so they
        // begin with current gains.
        if (!v.allocated || (v.state == SoundVoice::STATE_FREE && v.pending != SoundVoice::PENDING_START &&
                             !(v.delayMs > 0.0f)))
            continue;
        // A finished envelope only marks the stop; advanceTimers frees the voice later in the
        // frame.
        if (v.state != SoundVoice::STATE_FREE && v.envelope.advance(v.shape, context.frameMs))
            v.pending = SoundVoice::PENDING_STOP;
        computeVoiceGains(v, context.gains);
    }
}

void sSoundN::updateVoices(f32 frameMs)
{
    // Callbacks and joint positions reach into the game, so they run here on the main thread.
    auto visit = [this](SoundVoice& v) {
        if (!v.active())
            return;
        if (v.callback)
            v.callback(*this, v, v.callbackArgument);
        // Positioned voices refresh every frame; others refresh only after their position changed.
        if (v.positionMode != SoundPositionMode::None || v.positionChanged)
            refreshPosition(v);
    };
    for (u32 i = 0; i < mSeVoiceNum; ++i)
        visit(mEffectVoices[i]);
    for (SoundVoice& v : mStreamVoices)
        visit(v);

    FrameContext context;
    context.system = this;
    context.frameMs = frameMs;
    for (u32 i = 0; i < snd::kListeners; ++i)
        context.listeners[i] = {mListeners[i].listener, mListeners[i].listening, mListeners[i].mute,
                                mListeners[i].volume};
    SoundGainContext& g = context.gains;
    g.listeners = context.listeners;
    g.activeListener = mActiveListeningIndex;
    g.layout = mLayout;
    g.masterVolumes = mMasterVolume;
    // A set that does not implement the interface yields null here.
    g.curves = dynamic_cast<const SoundDistanceCurves*>(mpSoundCurveSet);
    g.directional = dynamic_cast<const SoundDirectionalCurves*>(mpSoundDirectionalSet);
    g.speedOfSound = mSonicSpeed;
    g.dopplerMaster = mDopplerMasterScaler;
    if (const sMain* main = sMain::sInstance) {
        g.fps = main->mFps;
        g.deltaTime = main->mDeltaTime;
    } else {
        // Without a main instance, a 16 ms frame gives 62.5 fps over one nominal frame.
        g.fps = 1000.0f / frameMs;
        g.deltaTime = 1.0f;
    }

    const u32 total = mSeVoiceNum + snd::kStreamVoices;
    sMain* main = sMain::sInstance;
    // Jobs are dispatched only from job thread 0 with more than one job thread. Otherwise the same
    // slices run inline, in order. Each slice writes only its own voices.
    if (main && main->jobThreadNum() > 1 && main->currentJobThreadIndex() == 0) {
        for (u32 first = 0; first < total; first += kVoicesPerJob)
            main->addJob(&sSoundN::gainJob, &context, intptr_t(first));
        main->dispatchJobs(2);
    } else {
        for (u32 first = 0; first < total; first += kVoicesPerJob)
            gainJob(&context, intptr_t(first));
    }
}

void sSoundN::advanceTimers(f32 ms)
{
    auto advance = [this, ms](SoundVoice& v) {
        if (!v.allocated)
            return;
        if (v.state == SoundVoice::STATE_PLAYING) {
            // Both timers count down and stop at 0 rather than going negative.
            v.bookingMs = v.bookingMs > ms ? v.bookingMs - ms : 0.0f;
            v.splitMs = v.splitMs > ms ? v.splitMs - ms : 0.0f;
            // A stop needs both timers run out and the source finished.
            if (v.bookingMs == 0.0f && v.splitMs == 0.0f && sourceFinished(v))
                v.pending = SoundVoice::PENDING_STOP;
        }
        if (v.delayMs > 0.0f) {
            v.delayMs -= ms;
            if (v.delayMs <= 0.0f) {
                v.delayMs = 0.0f;
                // An expired delay becomes a start only when no other command is pending.
                if (v.pending == SoundVoice::PENDING_NONE)
                    v.pending = SoundVoice::PENDING_START;
            }
        }
        if (v.stream) {
            if (v.fadeLevel != v.fadeTarget) {
                v.fadeLevel += v.fadeRate * ms;
                // The fade snaps to its target once it passes it. From 1 toward 0 at -0.01 per ms,
                // a 16 ms frame gives 0.84.
                if ((v.fadeRate >= 0.0f && v.fadeLevel >= v.fadeTarget) ||
                    (v.fadeRate <= 0.0f && v.fadeLevel <= v.fadeTarget))
                    v.fadeLevel = v.fadeTarget;
            }
            if (v.stopAfterFade && v.fadeLevel == v.fadeTarget)
                v.pending = SoundVoice::PENDING_STOP;
            // A preparing stream stops preparing once its buffer is primed.
            if (v.preparing && mpMixer->streamBuffer(v.index).primed())
                v.preparing = false;
        }
        // Runs last, so a stop set by the envelope or the timers above takes effect this frame.
        executePending(v);
    };
    for (u32 i = 0; i < mSeVoiceNum; ++i)
        advance(mEffectVoices[i]);
    for (SoundVoice& v : mStreamVoices)
        advance(v);
}

void sSoundN::executePending(SoundVoice& v)
{
    const u8 command = v.pending;
    // Cleared before acting, so a voice carries out at most one command per frame.
    v.pending = SoundVoice::PENDING_NONE;
    switch (command) {
    case SoundVoice::PENDING_START:
        // A start during preparation leaves the voice paused until it is resumed.
        v.state = v.preparing ? SoundVoice::STATE_PAUSED : SoundVoice::STATE_PLAYING;
        break;
    case SoundVoice::PENDING_STOP:
        freeVoice(v);
        break;
    case SoundVoice::PENDING_PAUSE:
        if (v.state == SoundVoice::STATE_PLAYING)
            v.state = SoundVoice::STATE_PAUSED;
        break;
    case SoundVoice::PENDING_RESUME:
        if (v.state == SoundVoice::STATE_PAUSED) {
            v.state = SoundVoice::STATE_PLAYING;
            v.preparing = false;
        }
        break;
    default:
        break;
    }
}

void sSoundN::publishMixerParameters()
{
    // Held so the mixer reads no half-written parameters.
    std::lock_guard<std::mutex> lock(mMixerLock);
    auto publish = [this](const SoundVoice& v, u32 index) {
        MixerVoiceParams& p = mpMixer->params(index);
        if (!v.allocated || v.state == SoundVoice::STATE_FREE) {
            // Only active slots are deactivated, once each.
            if (p.active)
                mpMixer->deactivate(index);
            return;
        }
        // 1 marks playing and 2 marks paused.
        p.active = v.state == SoundVoice::STATE_PLAYING ? 1 : 2;
        p.serial = v.serial;
        p.source = v.source;
        p.channels = v.channels;
        std::memcpy(p.gains, v.gains, sizeof p.gains);
        std::memcpy(p.effectGains, v.effectGains, sizeof p.effectGains);
        p.pitchCents = v.pitchCents;
        p.eqNo = v.eqNo;
        p.effectEqNo = v.effectEqNo;
        p.effectNo = u32(v.effectNo);
    };
    for (u32 i = 0; i < snd::kEffectVoices; ++i)
        publish(mEffectVoices[i], i);
    // Stream voices use the mixer slots from kFirstStreamVoice on.
    for (u32 i = 0; i < snd::kStreamVoices; ++i)
        publish(mStreamVoices[i], SoundMixer::kFirstStreamVoice + i);
    mpMixer->outputStage().threshold = mLimitterThreshold;
    mpMixer->outputStage().responseRate = mLimitterResponseRate;
    // The limiter settings go out, and the limiter's current scale is read back for the game.
    mCurrentLimitterScale = mpMixer->outputStage().currentScale();
}
