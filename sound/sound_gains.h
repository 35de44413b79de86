#pragma once
// A voice's output gains from its volumes, envelope, position and the listeners: the panning of
// mono sources, the channel rows of stereo and six-channel sources, the virtual speakers of a
// speaker set, and its Doppler shift. Pure computation over one voice, so the frame update can
// spread voices over the job threads.
#include "foundation/math_matrix.h"
#include "sound/sound_panning.h"
#include "sound/sound_voice.h"

class SoundDistanceCurves;
class SoundDirectionalCurves;

struct SoundListenerView {
    RkMatrix44 listener;  // in the world
    RkMatrix44 listening; // world to listener space
    bool mute = false;
    f32 volume = 1.0f;
};

struct SoundGainContext {
    const SoundListenerView* listeners = nullptr; // four
    u32 activeListener = 0;
    SpeakerLayout layout;
    const u32* masterVolumes = nullptr; // per category, 0..127
    const SoundDistanceCurves* curves = nullptr;
    const SoundDirectionalCurves* directional = nullptr;
    f32 speedOfSound = 340029.0f;
    f32 dopplerMaster = 1.0f;
    f32 fps = 30.0f;       // nominal frames per second
    f32 deltaTime = 1.0f;  // this frame in nominal frames
};

// Fills voice.gains, voice.effectGains, voice.dopplerCents and voice.pitchCents; every gain that
// is not a finite number is 0.
void computeVoiceGains(SoundVoice& voice, const SoundGainContext& context);
