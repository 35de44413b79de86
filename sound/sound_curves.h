#pragma once
// Gains by distance and by direction. The sound system evaluates the curve set and directional
// set it holds through these interfaces (the request tables' resources implement them), and the
// speakers of a speaker set carry their own directional curves.
#include "foundation/math_vector.h"

// Piecewise-linear curves through points at positions 0..1.
struct SoundCurvePoint {
    f32 position = 0;
    f32 value = 0;
};

// From (0, first) through the points to (1, last); at or below 0 `first`, at or above 1 `last`.
// Points outside 0..1 or out of order are passed over.
f32 soundCurveAt(f32 x, f32 first, f32 last, const SoundCurvePoint* points, u32 count);

class SoundDistanceCurves {
public:
    virtual ~SoundDistanceCurves() = default;
    // Factors of curve row `id` at `distance`; 1 for an id of -1, a row that does not exist or a
    // row without that curve.
    virtual f32 volumeFactor(s32 id, f32 distance) const = 0;
    virtual f32 effectFactor(s32 id, f32 distance) const = 0;
    virtual f32 lowFrequencyFactor(s32 id, f32 distance) const = 0;
};

class SoundDirectionalCurves {
public:
    virtual ~SoundDirectionalCurves() = default;
    // The factor of the curve with `id` at `position` (0 ahead, 1 behind); 1 without one.
    virtual f32 directionalFactor(s32 id, f32 position) const = 0;
};

// A directional curve of a speaker: its value at angle 0, at pi, and the points between.
struct SoundDirectionalCurve {
    f32 zeroValue = 1.0f;
    f32 piValue = 1.0f;
    const SoundCurvePoint* points = nullptr;
    u32 count = 0;

    f32 at(f32 position) const { return soundCurveAt(position, zeroValue, piValue, points, count); }
};

// Virtual speakers for a multichannel source: source channel k plays from speaker k.
struct SoundSpeaker {
    RkVec3 position;
    RkVec3 orientation; // radians: about x, then y, then z
    const SoundDirectionalCurve* curve = nullptr; // none: factor 1
};

struct SoundSpeakerSet {
    // 0: positions in listener space; 1: world positions; 2: relative to the voice.
    u32 coordinate = 0;
    u32 channels = 1;
    SoundSpeaker speakers[6];
};
