#pragma once
// The mixer's fixed format: 48 kHz, blocks of 240 frames (5 ms), a six-channel bus in the order
// of the output.
#include "foundation/types.h"

namespace snd {

constexpr u32 kSampleRate = 48000;
constexpr u32 kBlockFrames = 240;
constexpr u32 kBlockMilliseconds = 5;
constexpr u32 kBusChannels = 6;
constexpr u32 kMaxSourceChannels = 6;
constexpr u32 kEffectVoices = 128;
constexpr u32 kStreamVoices = 8;
constexpr u32 kEffectBuses = 4;
constexpr u32 kCategoryEqualisers = 4;
constexpr u32 kEffectEqualisers = 4; // per effect bus
constexpr u32 kListeners = 4;

// Bus channels.
enum Channel : u32 { kFrontLeft, kFrontRight, kCentre, kLowFrequency, kRearLeft, kRearRight };

// Voice categories, each with its master volume.
enum Category : u32 { kCategorySe, kCategoryBgm, kCategoryEnv, kCategoryVoice, kCategorySystem, kCategoryCount };

// The voice category of an effect request's category (0 effects, 1 environment, 2 voice,
// 3 system); anything else plays as an effect.
constexpr u32 categoryOfEffectRequest(u32 requestCategory)
{
    return requestCategory == 1 ? kCategoryEnv : requestCategory == 2 ? kCategoryVoice
           : requestCategory == 3 ? kCategorySystem : kCategorySe;
}

// Direction angles: 4096 units per turn, clockwise, left 0, ahead 1024, right 2048, behind 3072.
constexpr f32 kAngleUnits = 4096.0f;
constexpr f32 kAngleAhead = 1024.0f;

} // namespace snd
