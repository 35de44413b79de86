// Commands and voice operations of the sound system: posting to the queues, running them at the
// frame update, starting, stopping and changing voices.
#include <cmath>
#include <cstdio>

#include "resource/resource_system.h"
#include "sound/sound_mixer.h"
#include "sound/sound_parameters.h"
#include "sound/sound_source_adpcm.h"
#include "sound/sound_system.h"

namespace {

// Takes a reference on a resource for as long as a queued command or a voice points at it; null,
// or no resource system, does nothing.
void holdResource(cResource* resource)
{
    if (resource && sResource::sInstance)
        sResource::sInstance->addRef(resource);
}

// Gives back a reference taken by holdResource: enqueue's hold is dropped in runQueue or
// clearVoicesAndQueues, and startVoice's three holds are dropped in freeVoice.
void dropResource(cResource* resource)
{
    if (resource && sResource::sInstance)
        sResource::sInstance->release(resource);
}

// Clamps in 64 bits before narrowing, so a sum of two s32 values cannot wrap: 120 + 20 with high
// 127 gives 127.
s32 clampInt(s64 v, s32 low, s32 high) { return v < low ? low : v > high ? high : s32(v); }

// Scales an integer parameter by a real factor (NaN leaves it).
s64 scaled(s32 value, f32 factor)
{
    const f64 v = f64(value) * factor;
    // Infinite products also return the value unchanged; finite ones are capped at ±1e9 so they
    // fit in s32, e.g. 100 × 1.5 gives 150.
    return std::isfinite(v) ? s64(v < -1e9 ? -1e9 : v > 1e9 ? 1e9 : v) : value;
}

// Puts every voice parameter back in range after a start or a parameter change; out-of-range
// selectors are not clamped but reset: listener mask to 0, equaliser numbers to -1, effect to 0,
// category to effects.
void clampVoice(SoundVoice& v)
{
    v.volume = clampInt(v.volume, 0, 127);
    v.effectSend = clampInt(v.effectSend, 0, 127);
    v.lowFrequencySend = clampInt(v.lowFrequencySend, 0, 127);
    v.centreVolume = clampInt(v.centreVolume, 0, 127);
    // Pan -1 is kept; startVoice replaces it with 64 only for a voice that has no position.
    if (v.pan != -1)
        v.pan = clampInt(v.pan, 0, 255);
    v.pitch = clampInt(v.pitch, -2400, 2400);
    if (v.listenerMask > 15)
        v.listenerMask = 0;
    if (v.eqNo > 3 || v.eqNo < -1)
        v.eqNo = -1;
    if (v.effectEqNo > 3 || v.effectEqNo < -1)
        v.effectEqNo = -1;
    if (v.effectNo > 3 || v.effectNo < 0)
        v.effectNo = 0;
    // The negated comparison also sends NaN to 0.
    v.dopplerScaler = !(v.dopplerScaler >= 0.0f) ? 0.0f : v.dopplerScaler > 40.0f ? 40.0f : v.dopplerScaler;
    if (v.category >= snd::kCategoryCount)
        v.category = snd::kCategorySe;
}

} // namespace

// Holds the queue lock for the whole check and append; a full queue refuses the command, and a
// queued command keeps its table referenced until runQueue or clearVoicesAndQueues drops it.
bool sSoundN::enqueue(SoundCommand* queue, u32& queued, u32 capacity, const SoundCommand& command)
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    if (queued == capacity)
        return false;
    holdResource(command.table);
    queue[queued++] = command;
    return true;
}

bool sSoundN::post(const SoundCommand& command) { return enqueue(mEffectQueue, mEffectQueued, kEffectQueueSize, command); }

bool sSoundN::postStream(const SoundCommand& command)
{
    return enqueue(mStreamQueue, mStreamQueued, kStreamQueueSize, command);
}

namespace {

// Fills the fields every posting helper shares; position, unit, code and values keep
// SoundCommand's defaults.
SoundCommand commandFor(u8 command, cResource* table, s32 requestNo, s64 owner)
{
    SoundCommand c;
    c.command = command;
    c.table = table;
    c.requestNo = requestNo;
    c.owner = owner;
    return c;
}

} // namespace

bool sSoundN::play(cResource* table, s32 requestNo, s64 owner)
{
    return post(commandFor(SoundCommand::PLAY, table, requestNo, owner));
}

bool sSoundN::playAt(cResource* table, s32 requestNo, const RkVec3& position, s64 owner)
{
    SoundCommand c = commandFor(SoundCommand::PLAY, table, requestNo, owner);
    c.mode = u8(SoundPositionMode::Fixed);
    c.position = position;
    return post(c);
}

// Joint and fixed positions are honoured by startVoice only when the source is mono.
bool sSoundN::playAtJoint(cResource* table, s32 requestNo, cUnit* model, u32 joint, s64 owner)
{
    SoundCommand c = commandFor(SoundCommand::PLAY, table, requestNo, owner);
    c.mode = u8(SoundPositionMode::Joint);
    c.unit = cUnitHandle(model);
    c.joint = joint;
    return post(c);
}

// mode reaches stopVoice: 1 releases the envelope, any other value stops the voice at its next
// pending update.
bool sSoundN::stop(cResource* table, s32 requestNo, s64 owner, u8 mode)
{
    SoundCommand c = commandFor(SoundCommand::STOP, table, requestNo, owner);
    c.mode = mode;
    return post(c);
}

bool sSoundN::setParameter(cResource* table, s32 requestNo, s64 owner, u32 code, s32 value, f32 real)
{
    SoundCommand c = commandFor(SoundCommand::SET_PARAMETER, table, requestNo, owner);
    c.code = code;
    c.value = value;
    c.real = real;
    return post(c);
}

// Runs one frame's commands against the effect or the stream pool, then drops each command's table
// reference and resets its slot; inUse limits the voices that pause, resume and parameters look
// at.
void sSoundN::runQueue(SoundCommand* queue, u32 count, bool streams)
{
    SoundVoice* pool = streams ? mStreamVoices : mEffectVoices;
    const u32 inUse = streams ? mStreamVoiceNum : mSeVoiceNum;
    // Set-parameter commands go last, so that they reach voices started in the same frame once.
    for (int pass = 0; pass < 2; ++pass) {
        for (u32 i = 0; i < count; ++i) {
            const SoundCommand& c = queue[i];
            // Pass 0 takes every other command in posting order, and pass 1 only the set-parameter
            // commands.
            if ((c.command == SoundCommand::SET_PARAMETER) != (pass == 1))
                continue;
            switch (c.command) {
            case SoundCommand::PLAY:
                // Plays are resolved by the request handler, with separate entries for streams and
                // effects; with no handler set they do nothing.
                if (mpRequestHandler) {
                    if (streams)
                        mpRequestHandler->runStream(*this, c);
                    else
                        mpRequestHandler->playEffect(*this, c);
                }
                break;
            case SoundCommand::STOP:
                runStop(c, streams);
                break;
            case SoundCommand::PAUSE:
            case SoundCommand::RESUME:
                // Pause and resume only set the pending state of each matching voice.
                for (u32 v = 0; v < inUse; ++v)
                    if (c.matches(pool[v]))
                        c.command == SoundCommand::PAUSE ? pauseVoice(pool[v]) : resumeVoice(pool[v]);
                break;
            case SoundCommand::SET_PARAMETER:
                for (u32 v = 0; v < inUse; ++v)
                    if (c.matches(pool[v]))
                        applyParameter(pool[v], c);
                break;
            default:
                break;
            }
        }
    }
    // Table references are dropped only after both passes, so a table stays held while its
    // commands run.
    for (u32 i = 0; i < count; ++i) {
        dropResource(queue[i].table);
        queue[i] = SoundCommand{};
    }
}

// Stops every voice matching the command, then follows the handler's link to the next request and
// repeats: request 3 linked to 5, and 5 back to 3, stops both and ends.
void sSoundN::runStop(const SoundCommand& command, bool streams)
{
    SoundVoice* pool = streams ? mStreamVoices : mEffectVoices;
    const u32 inUse = streams ? mStreamVoiceNum : mSeVoiceNum;
    SoundCommand c = command;
    // A stop may follow the requests' links; a chain that comes round again ends.
    for (u32 step = 0; step < 64; ++step) {
        for (u32 v = 0; v < inUse; ++v)
            if (c.matches(pool[v]))
                stopVoice(pool[v], c.mode);
        if (!mpRequestHandler || c.requestNo < 0 || !c.table)
            break;
        const s32 next = mpRequestHandler->linkedRequest(c.table, c.requestNo);
        // A negative link, a request linked to itself or a link back to the first request ends the
        // chain; longer cycles end at 64 steps.
        if (next < 0 || next == c.requestNo || next == command.requestNo)
            break;
        c.requestNo = next;
    }
}

// First voice among the mSeVoiceNum in use that is neither active nor allocated; null when all are
// taken.
SoundVoice* sSoundN::freeEffectVoice()
{
    for (u32 i = 0; i < mSeVoiceNum; ++i)
        if (!mEffectVoices[i].active() && !mEffectVoices[i].allocated)
            return &mEffectVoices[i];
    return nullptr;
}

SoundVoice* sSoundN::freeStreamVoice()
{
    for (u32 i = 0; i < mStreamVoiceNum; ++i)
        if (!mStreamVoices[i].active() && !mStreamVoices[i].allocated)
            return &mStreamVoices[i];
    return nullptr;
}

// Refuses a missing or unloaded source, an allocated voice, or a format the pool does not play;
// otherwise resets the voice, holds table, package and source, and copies the setup.
bool sSoundN::startVoice(SoundVoice& v, const SoundVoiceSetup& s)
{
    rSoundSource* source = s.source;
    if (!source || !source->isLoaded() || v.allocated)
        return false;
    if (v.stream ? source->mFormat != 0 : (source->mFormat != 4 || !rkCast<rSoundSourceADPCM>(source)))
        return false; // streams play Ogg Vorbis, effect voices ADPCM
    // Index and pool identify the slot and its mixer channel, so they must survive the reset to
    // SoundVoice{}.
    const u16 index = v.index;
    const bool stream = v.stream;
    v = SoundVoice{};
    v.index = index;
    v.stream = stream;
    v.allocated = true;
    v.serial = mNextSerial++;
    v.source = source;
    v.table = s.table;
    v.package = s.package;
    holdResource(v.table);
    holdResource(v.package);
    holdResource(v.source);
    // Copies the setup's parameter part; the fields set after it need conversion or the source.
    static_cast<SoundVoiceParameters&>(v) = s;
    v.interiorDistance = std::isfinite(s.interiorDistance) ? s.interiorDistance : 0.0f;
    v.delayMs = f32(s.delayMs);
    v.bookingMs = f32(s.bookingMs);
    v.splitMs = f32(s.splitMs);
    v.shape = s.envelope;
    v.envelope.start(s.envelope);
    v.channels = source->mChannels;
    // Offsets pitch by the rate ratio, 1200·log2(rate / 48000): a 24000 Hz source gives -1200,
    // 48000 Hz gives 0, and a rate of 0 gives 0.
    v.basePitch = source->mSampleRate ? 1200.0f * std::log2(f32(source->mSampleRate) / f32(snd::kSampleRate)) : 0.0f;
    // Only mono sources are placed in the world.
    v.positionMode = v.channels == 1 ? s.positionMode : SoundPositionMode::None;
    v.position = s.position;
    v.unit = s.unit;
    v.joint = s.joint;
    v.positionChanged = true;
    // A voice with neither a position nor a pan gets pan 64.
    if (v.pan == -1 && v.positionMode == SoundPositionMode::None)
        v.pan = 64;
    clampVoice(v);
    if (v.stream) {
        v.loop = source->loop();
        // -2 keeps the source's own loop; any other loopStart replaces it with the setup's bounds,
        // as far as soundLoopFrom accepts them.
        if (s.loopStart != -2) {
            std::string refusal;
            v.loop = soundLoopFrom(s.loopStart, s.loopEnd, s64(source->mTotalFrames), refusal);
            if (!refusal.empty())
                std::fprintf(stderr, "Sound stream %s: %s; it plays once.\n", source->mPath, refusal.c_str());
        }
        v.preparing = s.prepareOnly;
        // A fade-in starts the stream silent and rises to full level over fadeInMs.
        if (s.fadeInMs > 0) {
            v.fadeLevel = 0.0f;
            v.fadeTo(1.0f, s.fadeInMs, false);
        }
        // The buffer starts under mStreamVoiceLock, the lock freeVoice takes to stop it.
        std::lock_guard<std::mutex> lock(mStreamVoiceLock);
        mpMixer->streamBuffer(v.index).start(source, v.loop);
    }
    // Without a delay, or when only preparing, the voice is marked to start at once; otherwise it
    // keeps its delay and gets no pending start.
    if (v.delayMs <= 0.0f || v.preparing) {
        v.delayMs = 0.0f;
        v.pending = SoundVoice::PENDING_START;
    }
    if (v.callback)
        v.callback(*this, v, v.callbackArgument);
    return true;
}

// Format 0 takes a stream voice and any other an effect voice; null when none is free or
// startVoice refuses.
SoundVoice* sSoundN::playSource(const SoundVoiceSetup& setup)
{
    if (!setup.source)
        return nullptr;
    SoundVoice* voice = setup.source->mFormat == 0 ? freeStreamVoice() : freeEffectVoice();
    return voice && startVoice(*voice, setup) ? voice : nullptr;
}

// Mode 1 on a voice not in the free state releases its envelope; other modes only mark the voice
// pending stop.
void sSoundN::stopVoice(SoundVoice& voice, u8 mode)
{
    if (!voice.allocated)
        return;
    if (mode == 1 && voice.state != SoundVoice::STATE_FREE)
        voice.envelope.release();
    else
        voice.pending = SoundVoice::PENDING_STOP;
}

// A pending stop is never replaced by a pause or resume.
void sSoundN::pauseVoice(SoundVoice& voice)
{
    if (voice.allocated && voice.pending != SoundVoice::PENDING_STOP)
        voice.pending = SoundVoice::PENDING_PAUSE;
}

void sSoundN::resumeVoice(SoundVoice& voice)
{
    if (voice.allocated && voice.pending != SoundVoice::PENDING_STOP)
        voice.pending = SoundVoice::PENDING_RESUME;
}

// Stream voices sit after kFirstStreamVoice in the mixer's numbering, so stream voice 2 is mixer
// voice kFirstStreamVoice + 2; the voice is deactivated, its buffer stopped, its references
// dropped, and then it is reset.
void sSoundN::freeVoice(SoundVoice& voice)
{
    if (!voice.allocated)
        return;
    const u32 mixerIndex = voice.stream ? SoundMixer::kFirstStreamVoice + voice.index : voice.index;
    {
        std::lock_guard<std::mutex> lock(mMixerLock);
        mpMixer->deactivate(mixerIndex);
    }
    if (voice.stream) {
        std::lock_guard<std::mutex> lock(mStreamVoiceLock);
        mpMixer->streamBuffer(voice.index).stop();
    }
    dropResource(voice.table);
    dropResource(voice.package);
    dropResource(voice.source);
    const u16 index = voice.index;
    const bool stream = voice.stream;
    voice = SoundVoice{};
    voice.index = index;
    voice.stream = stream;
}

bool sSoundN::sourceFinished(const SoundVoice& voice) const
{
    return mpMixer->finished(voice.stream ? SoundMixer::kFirstStreamVoice + voice.index : voice.index);
}

// Add and scale codes clamp to wide ranges first and clampVoice then narrows them, so kAddVolume
// of 50 on volume 100 ends at 127.
void sSoundN::applyParameter(SoundVoice& v, const SoundCommand& c)
{
    using namespace snd;
    const s32 value = c.value;
    switch (c.code) {
    case kSetPosition:
        v.position = c.position;
        v.positionChanged = true;
        break;
    case kSetVolume: v.volume = value; break;
    case kAddVolume: v.volume = clampInt(s64(v.volume) + value, -1000, 1000); break;
    case kScaleVolume: v.volume = clampInt(scaled(v.volume, c.real), -1000, 1000); break;
    case kSetEffectSend: v.effectSend = value; break;
    case kAddEffectSend: v.effectSend = clampInt(s64(v.effectSend) + value, -1000, 1000); break;
    case kScaleEffectSend: v.effectSend = clampInt(scaled(v.effectSend, c.real), -1000, 1000); break;
    case kSetLowFrequencySend: v.lowFrequencySend = value; break;
    case kAddLowFrequencySend: v.lowFrequencySend = clampInt(s64(v.lowFrequencySend) + value, -1000, 1000); break;
    case kScaleLowFrequencySend: v.lowFrequencySend = clampInt(scaled(v.lowFrequencySend, c.real), -1000, 1000); break;
    // Values below -1 become 0; -1 itself is stored.
    case kSetPan: v.pan = value < -1 ? 0 : value; break;
    case kAddPan:
        if (v.pan != -1)
            v.pan = clampInt(s64(v.pan) + value, 0, 255);
        break;
    case kSetPitch: v.pitch = value; break;
    case kAddPitch: v.pitch = clampInt(s64(v.pitch) + value, -100000, 100000); break;
    case kIgnored: break;
    case kSetVolumeCurve: v.volumeCurve = value; break;
    case kSetListener: v.listenerMask = value >= 0 && value < 4 ? 1u << value : 16; break; // 16 clamps to 0
    case kSetListenerMask: v.listenerMask = u32(value); break;
    case kSetEq: v.eqNo = value; break;
    case kSetEffectEq: v.effectEqNo = value; break;
    case kSetEffect: v.effectNo = value; break;
    case kSetDopplerScaler: v.dopplerScaler = c.real; break;
    case kUpdatePosition: v.positionChanged = true; break;
    // Only the lowest bit of index counts, so odd indexes all reach the second word.
    case kSetUserWord: v.userWords[c.index & 1] = value; break;
    default: break;
    }
    clampVoice(v);
}

// These stops free voices at once, bypassing queues and envelopes; stopTable and stopPackage
// search only effect voices, and stopStreamTable only stream voices.
void sSoundN::stopTable(cResource* table)
{
    for (SoundVoice& v : mEffectVoices)
        if (v.allocated && v.table == table)
            freeVoice(v);
}

void sSoundN::stopPackage(cResource* package)
{
    for (SoundVoice& v : mEffectVoices)
        if (v.allocated && v.package == package)
            freeVoice(v);
}

void sSoundN::stopStreamTable(cResource* table)
{
    for (SoundVoice& v : mStreamVoices)
        if (v.allocated && v.table == table)
            freeVoice(v);
}

// Frees every voice in both pools, then under the queue lock drops the table references of
// commands still queued and empties both queues without running them.
void sSoundN::clearVoicesAndQueues()
{
    for (SoundVoice& v : mEffectVoices)
        freeVoice(v);
    for (SoundVoice& v : mStreamVoices)
        freeVoice(v);
    std::lock_guard<std::mutex> lock(mQueueLock);
    for (u32 i = 0; i < mEffectQueued; ++i)
        dropResource(mEffectQueue[i].table);
    for (u32 i = 0; i < mStreamQueued; ++i)
        dropResource(mStreamQueue[i].table);
    mEffectQueued = mStreamQueued = 0;
}

void sSoundN::cleanup() { clearVoicesAndQueues(); }
