#pragma once
// A light selection (model/light_selection.h) as shader parameters of a recorder:
// gLwLightParam and gLwLightEnable0-3 (per-pixel lights), gLwLightSimple and
// gLwSimpleLightEnable0-3 (simple lights), gLwSHc (the ambient term, seven registers),
// gLwPerPixelLightMaskEffect and gLwSimpleLightMaskEffect (the dimming by slot), and the
// recorder's light-mask selector for the materials drawn next.
#include "model/light_selection.h"

class cTrans;
class sShader;

struct LightParameterSlots {
    s32 lightParam = -1;
    s32 lightEnable[LightLimits::kMax] = {-1, -1, -1, -1};
    s32 lightSimple = -1;
    s32 simpleEnable[LightLimits::kMax] = {-1, -1, -1, -1};
    s32 harmonics = -1;
    s32 perPixelEffect = -1;
    s32 simpleEffect = -1;

    // The slots of `shaders` (-1 for parameters it does not know).
    static LightParameterSlots of(const sShader& shaders);
};

void rkWriteLightSelection(cTrans& trans, const LightParameterSlots& slots, const LightSelection& selection);
