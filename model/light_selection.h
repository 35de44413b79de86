#pragma once
// The choice of lights for one model, and what it hands the shaders.
//
// Shadow masks: a 4 x 4 table (4 groups of 4 components, channel 4g + c) starts at 0. Every
// shadow light that shares a bit of its mGroup with the model's light groups and takes part in
// the scene gives its strength g at the model's centre (clamped to 0-1); each channel bit of
// its mGroup combines g into its entry: the second component of each group keeps the larger
// value, the others gather shadows as independent ones do, 1 - (1 - entry)(1 - g).
//
// Lights, in the order of the light list: a light takes part when its mGroup shares a bit with
// the model's light groups, it is an ambient, per-pixel or simple light, it takes part in the
// scene and (with mAttr bit 6) its own reach test passes. Its dimming is o = 1 - the largest
// table entry among the channels its mGroup's 16 low bits select; its colour x o is used
//   - as ambient light (bit 1): its share of the ambient term, added to the model's;
//   - as a simple light (bit 4, point lights only) and as a per-pixel light (bit 3, infinite,
//     point and spot lights) up to the limits of the "Lighting" setting (1, 2 or 4 each).
//     Among more candidates than the limit, higher mPriority wins and equal priorities keep
//     the list's order.
//
// What the shaders get (model/light_parameters.h writes it into a recorder):
//   per-pixel light i, four registers: position and range start; colour and
//     1 / (end - start); the direction it shines and cos(cone / 2); the cone's edge scale
//     1 / (cos((cone - spread) / 2) - cos(cone / 2)). Infinite lights stand 5e9 units out
//     towards where they come from, never fade and have no cone (-2 and 1).
//   simple light i, two registers: position and range start; colour and 1 / (end - start).
//   per-pixel and simple mask effects: 1 - o of each chosen light, by slot.
//   the ambient term, packed into seven registers (LightHarmonics::packIrradiance).
//   the light-mask selector: the largest of each component of the chosen lights' mLightMask.
#include "model/light_harmonics.h"
#include "model/light_target.h"

class uLight;
class uShadowLight;

struct LightLimits {
    static constexpr u32 kMax = 4;
    u32 perPixel = kMax;
    u32 simple = kMax;
};

struct ShadowMaskTable {
    f32 entry[4][4] = {};

    // Combines the strength `g` into channel `channel` (0 to 15).
    void combine(u32 channel, f32 g);
    // 1 - the largest entry among the channels whose bits are set in `channels`; 1 for none.
    f32 dimming(u32 channels) const;
};

struct LightSelection {
    static constexpr u32 kPerPixelRegisters = 4;
    static constexpr u32 kSimpleRegisters = 2;

    ShadowMaskTable shadowMasks;
    u32 perPixelCount = 0;
    const uLight* perPixel[LightLimits::kMax] = {};
    f32 perPixelParams[LightLimits::kMax * kPerPixelRegisters][4] = {};
    f32 perPixelEffect[4] = {};
    u32 simpleCount = 0;
    const uLight* simple[LightLimits::kMax] = {};
    f32 simpleParams[LightLimits::kMax * kSimpleRegisters][4] = {};
    f32 simpleEffect[4] = {};
    LightHarmonics ambient;
    f32 maskSelector[4] = {};
};

// Lists as the light system keeps them.
struct LightLists {
    const uLight* const* lights = nullptr;
    u32 lightCount = 0;
    const uShadowLight* const* shadows = nullptr;
    u32 shadowCount = 0;
};

// The shadow-mask table at the model's centre.
void rkShadowMasks(const LightLists& lists, const LightTarget& target, u32 scene, ShadowMaskTable& out);
// Everything above, into `out` (which it resets first).
void rkSelectLights(const LightLists& lists, const LightTarget& target, const LightView& view, const LightLimits& limits,
                    LightSelection& out);
