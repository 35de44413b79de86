#pragma once
// Panning of a source direction onto the five main speakers of the bus: the direction angle,
// linear weights between the neighbouring speakers, the spread inside a voice's interior
// distance, the centre volume and the power compensation. Angles are in 4096 units per turn,
// clockwise from the left (sound_constants.h).
#include "foundation/math_vector.h"
#include "sound/sound_constants.h"

// The speakers' angles, from the "SpeakerAngle" settings (fractions of a half turn from ahead).
struct SpeakerLayout {
    f32 frontLeft = 512, frontRight = 1536, rearLeft = 3584, rearRight = 2560;
};
SpeakerLayout speakerLayoutFrom(f32 leftFront, f32 rightFront, f32 leftRear, f32 rightRear);

// The direction of a point in listener space (x right, -z ahead): 1024 when it lies on the
// listener's axis (x = z = 0) or is not a finite point.
f32 soundDirectionAngle(const RkVec3& p);
// Where an angle lies between ahead (0) and behind (1), for directional curves.
f32 soundDirectionalPosition(f32 angle);

// Per-speaker weights of one direction; the low-frequency weight stays 0.
struct SpeakerWeights {
    f32 w[snd::kBusChannels] = {};
    u32 first = 0, second = 0; // the two speakers that bracket the direction
};
// Step by step, as the gain computation applies them:
// linear interpolation between the two speakers around `angle`;
SpeakerWeights speakerWeights(const SpeakerLayout& layout, f32 angle);
// inside the interior distance (x = distance / interior distance, below 1), the sound spreads
// over every speaker, evenly at the centre;
void spreadInterior(const SpeakerLayout& layout, f32 angle, f32 x, SpeakerWeights& weights);
// centre volume c (0..127): a share 1 - c/127 of the centre moves to the front pair;
void applyCentreVolume(f32 centreVolume, SpeakerWeights& weights);
// power compensation: w += t(int(127 w)) * g (g = x inside the interior, 1 outside); the front
// weights scaled by 0.82 + 0.18 (1 - c/127) while the centre is used.
void compensatePower(f32 g, f32 centreVolume, SpeakerWeights& weights);
// The compensation table t(i) = 0.105 sin(pi i / 128) (six decimals), t(127) = 0. An index from
// a weight above 1, below 0 or not a number is taken at the nearest end.
f32 powerCompensationAt(f32 weight);

// All four steps for one direction and distance (interior distance 0: no spread).
SpeakerWeights panDirection(const SpeakerLayout& layout, f32 angle, f32 distance, f32 interiorDistance,
                            f32 centreVolume);

// The stereo down-mix of the bus: left and right from the six channels (the low-frequency
// channel is dropped).
struct StereoDownMix {
    static constexpr f32 kCentre = 0.7f, kNear = 0.87f, kFar = 0.49f;
    static f32 left(const f32 (&c)[snd::kBusChannels])
    {
        return c[snd::kFrontLeft] + kCentre * c[snd::kCentre] + kNear * c[snd::kRearLeft] + kFar * c[snd::kRearRight];
    }
    static f32 right(const f32 (&c)[snd::kBusChannels])
    {
        return c[snd::kFrontRight] + kCentre * c[snd::kCentre] + kFar * c[snd::kRearLeft] + kNear * c[snd::kRearRight];
    }
};
