#pragma once
// Sampler-state records: four words per sampler slot, as the shader system keeps them.
// word 0: bits 0-3 address U, 4-7 address V, 8-11 address W, 12-15 the most detailed mip level,
//         20-23 maximum anisotropy - 1, 24-26 magnification filter, 27-29 minification filter;
// word 1: bits 0-2 mip filter, 10-19 mip LOD bias as a signed number in 1/32 steps;
// word 2: border colour (0xAARRGGBB); word 3: least detailed mip level (no device state here).
#include "render/device/device_types.h"

struct TransSamplerState {
    u32 word[4];
};

TransSamplerState transMakeSamplerState(RdTextureAddress address, RdTextureFilter mag, RdTextureFilter min,
                                        RdTextureFilter mip, u32 maxAnisotropy = 1, f32 lodBias = 0.0f,
                                        u32 borderColor = 0);

// The device value of every sampler state; fields out of the device's range give its default.
void transSamplerValues(const TransSamplerState& record, u32 (&values)[u32(RdSamplerState::Count)]);
