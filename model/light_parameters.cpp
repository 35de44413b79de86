/*
 * Binds a light selection to shader parameters. of() resolves each parameter name to a slot once
 * per shader system, and rkWriteLightSelection() then writes a selection into a recorder through
 * those slots. Any slot of -1 is skipped, so a shader without a parameter simply receives nothing
 * for it.
 */
#include "model/light_parameters.h"

#include <cstdio>

#include "render/commands/trans.h"
#include "render/shader_system.h"

LightParameterSlots LightParameterSlots::of(const sShader& shaders)
{
    LightParameterSlots s;
    s.lightParam = shaders.parameterSlot("gLwLightParam");
    s.lightSimple = shaders.parameterSlot("gLwLightSimple");
    s.harmonics = shaders.parameterSlot("gLwSHc");
    s.perPixelEffect = shaders.parameterSlot("gLwPerPixelLightMaskEffect");
    s.simpleEffect = shaders.parameterSlot("gLwSimpleLightMaskEffect");
    // One enable flag per light slot, named with the slot's index, for both the per-pixel and the
    // simple lights.
    for (u32 i = 0; i < LightLimits::kMax; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "gLwLightEnable%u", i);
        s.lightEnable[i] = shaders.parameterSlot(name);
        std::snprintf(name, sizeof name, "gLwSimpleLightEnable%u", i);
        s.simpleEnable[i] = shaders.parameterSlot(name);
    }
    return s;
}

void rkWriteLightSelection(cTrans& trans, const LightParameterSlots& slots, const LightSelection& selection)
{
    // `count` is a number of four-float registers, and `array` chooses an array parameter over a
    // plain vector one.
    auto floats = [&](s32 slot, const f32 (*vectors)[4], u32 count, bool array) {
        if (slot < 0)
            return;
        if (array)
            trans.setFloatArray(u32(slot), vectors[0], count);
        else
            trans.setFloats(u32(slot), vectors[0], count);
    };
    // Every known enable slot is written, not only the used ones, so slots left over from an
    // earlier selection are switched off.
    auto enables = [&](const s32 (&enable)[LightLimits::kMax], u32 count) {
        for (u32 i = 0; i < LightLimits::kMax; ++i)
            if (enable[i] >= 0)
                trans.setBool(u32(enable[i]), i < count);
    };
    // Each per-pixel light occupies kPerPixelRegisters registers, so two lights give eight.
    floats(slots.lightParam, selection.perPixelParams, selection.perPixelCount * LightSelection::kPerPixelRegisters, true);
    enables(slots.lightEnable, selection.perPixelCount);
    floats(slots.lightSimple, selection.simpleParams, selection.simpleCount * LightSelection::kSimpleRegisters, true);
    enables(slots.simpleEnable, selection.simpleCount);
    // The ambient term is converted into its seven shader registers here, at write time; the
    // selection itself keeps only coefficients.
    f32 packed[LightHarmonics::kPackedRegisters][4];
    selection.ambient.packIrradiance(packed);
    floats(slots.harmonics, packed, LightHarmonics::kPackedRegisters, true);
    // Each effect is one four-float vector, so its address is taken as a one-row register pointer
    // for the floats lambda.
    const f32(*perPixelEffect)[4] = &selection.perPixelEffect;
    const f32(*simpleEffect)[4] = &selection.simpleEffect;
    floats(slots.perPixelEffect, perPixelEffect, 1, false);
    floats(slots.simpleEffect, simpleEffect, 1, false);
    // The selector is written even when it is all zeros, so channels are cleared for a model with
    // no chosen lights.
    trans.setLightMaskSelector(selection.maskSelector);
}
