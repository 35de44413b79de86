#pragma once
// A voice as the main thread keeps it: who started it, its parameters, its timers, envelope and
// position. The mixer sees only what the frame update derives from it (sound_mixer.h).
#include "foundation/math_matrix.h"
#include "scene/unit_handle.h"
#include "sound/sound_constants.h"
#include "sound/sound_envelope.h"
#include "sound/sound_loop.h"

class cResource;
class rSoundSource;
class sSoundN;
struct SoundSpeakerSet;
struct SoundVoice;

// Called when a voice starts and then once a frame while it plays, pauses or waits.
using SoundVoiceCallback = void (*)(sSoundN& sound, SoundVoice& voice, void* argument);

enum class SoundPositionMode : u8 { None = 0, Fixed = 1, Joint = 2 };

// What a voice plays with and how it competes, as a request fills it in; set-parameter commands
// change it while the voice plays.
struct SoundVoiceParameters {
    s32 requestNo = -1;
    s64 owner = -1;
    u8 global = 0; // the group spans every request table
    s16 id1 = -1, id2 = -1, id3 = -1;
    u8 priority = 0, prioMode = 0;
    u32 limit = 0;
    s16 link = -1;
    s32 volume = 127;
    s32 pan = 64;  // -1 positioned; else 0..255, 64 ahead
    s32 pitch = 0; // cents
    s32 effectSend = 0, lowFrequencySend = 0, centreVolume = 127;
    u32 category = snd::kCategorySe;
    s32 volumeCurve = -1, effectCurve = -1, lowFrequencyCurve = -1, directionalCurve = -1;
    s32 eqNo = -1, effectEqNo = -1, effectNo = 0;
    f32 interiorDistance = 0.0f;
    f32 dopplerScaler = 0.0f;
    u32 listenerMask = 0; // 0: the active listener
    const SoundSpeakerSet* speakerSet = nullptr;
    SoundVoiceCallback callback = nullptr;
    void* callbackArgument = nullptr;
};

// What a request (or a direct caller) starts a voice with; the defaults play a source once,
// unpositioned, ahead, at full volume.
struct SoundVoiceSetup : SoundVoiceParameters {
    rSoundSource* source = nullptr;
    cResource* table = nullptr;   // the voice holds one reference while it lives
    cResource* package = nullptr; // likewise
    u32 delayMs = 0, bookingMs = 0, splitMs = 0;
    SoundEnvelopeShape envelope;
    SoundPositionMode positionMode = SoundPositionMode::None;
    RkVec3 position;
    cUnitHandle unit; // position mode Joint
    u32 joint = 0;
    // Stream voices: loop points that replace the source's (a stream request's record), checked
    // like the source's; -2 keeps the source's.
    s64 loopStart = -2, loopEnd = -2;
    bool prepareOnly = false; // stream voices: fill the buffers, then wait paused
    u32 fadeInMs = 0;         // stream voices: rise from 0 to the volume over this time
};

struct SoundVoice : SoundVoiceParameters {
    enum State : u8 { STATE_FREE = 0, STATE_PLAYING = 1, STATE_PAUSED = 2 };
    enum Pending : u8 { PENDING_NONE, PENDING_START, PENDING_STOP, PENDING_PAUSE, PENDING_RESUME };

    u8 state = STATE_FREE;
    u8 pending = PENDING_NONE;
    bool allocated = false;
    bool stream = false;
    bool preparing = false; // a stream voice filling its buffers before a resume
    u16 index = 0;          // in its pool
    u32 serial = 0;         // one more for every voice started

    cResource* table = nullptr;
    cResource* package = nullptr;
    rSoundSource* source = nullptr;
    s32 randomRequestNo = -1; // the random entry that picked it, -1 none
    s32 userWords[2] = {};

    f32 delayMs = 0, bookingMs = 0, splitMs = 0;
    SoundEnvelopeShape shape;
    SoundEnvelope envelope;

    SoundPositionMode positionMode = SoundPositionMode::None;
    RkVec3 position;
    cUnitHandle unit;
    u32 joint = 0;
    RkMatrix44 positionMatrix; // the voice's frame for speaker sets relative to it
    bool positionChanged = true;

    u32 channels = 1;
    f32 basePitch = 0.0f; // cents: 1200 log2(rate / 48000)
    f32 dopplerCents = 0.0f;
    f32 meanDistance = 0.0f;
    bool hasMeanDistance = false;

    // What the frame update computed for the mixer.
    f32 gains[snd::kMaxSourceChannels][snd::kBusChannels] = {};
    f32 effectGains[snd::kMaxSourceChannels] = {};
    f32 pitchCents = 0.0f;

    // Stream voices.
    SoundLoop loop;
    f32 fadeLevel = 1.0f; // multiplies the volume (the gains clamp the product to full scale)
    f32 fadeTarget = 1.0f;
    f32 fadeRate = 0.0f; // per ms
    bool stopAfterFade = false;

    // Counts as active: playing, paused, starting or waiting on its delay.
    bool active() const { return allocated && (state != STATE_FREE || pending == PENDING_START || delayMs > 0); }
    bool releasing() const { return envelope.releasing(); }
    // Starts a fade of the volume to `target` (a factor of the volume: 0..1, more to rise above it,
    // at most kMaxFadeLevel) over `ms`; with `stop` the voice stops when it gets there.
    static constexpr f32 kMaxFadeLevel = 127.0f;
    void fadeTo(f32 target, u32 ms, bool stop);
};

// A command posted to one of the queues, run at the next frame update.
struct SoundCommand {
    enum : u8 { PLAY = 1, STOP = 2, PAUSE = 3, RESUME = 4, SET_PARAMETER = 5 };

    cResource* table = nullptr; // null: any table (not for PLAY)
    s32 requestNo = -1;         // -1: any request
    s64 owner = -1;             // -1: any owner
    u8 command = 0;
    u8 mode = 0;                // PLAY: the position mode; STOP: 0 at once, 1 through the release
    RkVec3 position;
    cUnitHandle unit;
    u32 joint = 0;
    // SET_PARAMETER: the code (the table in sound_parameters.h) and its value.
    u32 code = 0;
    s32 value = 0;
    f32 real = 0.0f;
    u32 index = 0; // code 23: which user word
    SoundVoiceCallback callback = nullptr;
    void* callbackArgument = nullptr;
    // Commands of a request layer with numbers of its own (stream requests) carry them here.
    u32 requestCommand = 0;

    // Whether a voice is one this command names.
    bool matches(const SoundVoice& voice) const;
};
