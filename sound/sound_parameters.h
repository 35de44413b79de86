#pragma once
// The set-parameter command codes (SoundCommand::code), applied to every matching voice, voices
// started in the same frame included; the voice is clamped after each.
//
//   0      position := (x, y, z)                 12, 13  pitch := v, += v (cents)
//   1..3   volume := v, += v, := current x f     14      accepted, no effect
//   4..6   effect send := v, += v, x f           15      volume curve id := v
//   7..9   low-frequency send := v, += v, x f    16      listener mask := 1 << v
//   10, 11 pan := v, += v                        17      listener mask := v
//   18     EQ number := v                        19      effect-EQ number := v
//   20     effect number := v                    21      Doppler scaler := f
//   22     request a position update             23      user word [index & 1] := v
#include "foundation/types.h"

namespace snd {

enum ParameterCode : u32 {
    kSetPosition = 0,
    kSetVolume = 1, kAddVolume = 2, kScaleVolume = 3,
    kSetEffectSend = 4, kAddEffectSend = 5, kScaleEffectSend = 6,
    kSetLowFrequencySend = 7, kAddLowFrequencySend = 8, kScaleLowFrequencySend = 9,
    kSetPan = 10, kAddPan = 11,
    kSetPitch = 12, kAddPitch = 13,
    kIgnored = 14,
    kSetVolumeCurve = 15,
    kSetListener = 16, kSetListenerMask = 17,
    kSetEq = 18, kSetEffectEq = 19, kSetEffect = 20,
    kSetDopplerScaler = 21,
    kUpdatePosition = 22,
    kSetUserWord = 23,
};

} // namespace snd
