#pragma once
// The ADSR envelope of a voice, advanced once a frame by the frame time in milliseconds.
#include "foundation/types.h"

struct SoundEnvelopeShape {
    u32 attackMs = 0;
    u32 decayMs = 0;
    s32 sustainMs = 0;     // 0 holds, negative falls to 0 over |time|, positive rises to 1
    s32 sustainLevel = 0;  // -100..0: level (value + 100) / 100
    u32 releaseMs = 0;
};

struct SoundEnvelope {
    // Stages: 1 start, 2 attack, 3 decay start, 4 decay, 5 sustain start, 6 sustain,
    // 7 release start, 8 release.
    u8 stage = 1;
    f32 level = 1.0f;
    f32 rate = 0.0f;

    // At a voice's start: level 0 with an attack time, 1 without.
    void start(const SoundEnvelopeShape& shape);
    // Enters the release (a releasing stop, or a voice losing to a limit).
    void release() { if (stage < 7) stage = 7; }
    bool releasing() const { return stage >= 7; }
    // One frame of `ms` milliseconds; true when the voice is done (the sustain or the release
    // has reached 0).
    bool advance(const SoundEnvelopeShape& shape, f32 ms);
};
