#pragma once
// The shader parameter and technique slots model drawing sets, found by name once per shader
// system (-1 where the shader system has none).
#include "foundation/types.h"

class sShader;

struct ModelDrawSlots {
    s32 quantOffset = -1, quantScale = -1;  // gLwQuantPosOffset, gLwQuantPosScale
    s32 world = -1, prevWorld = -1;         // gLwWorld, gLwPrevWorld
    s32 streamOutScale = -1, streamOutInvScale = -1, streamOutOffset = -1;
    s32 velocityFactor = -1;                // gLwVelocityFactor
    s32 fogEnable = -1;                     // gLwFogEnable
    s32 jointWorld = -1, jointWorldPrev = -1;
    s32 zPass = -1, shadowCaster = -1, velocity = -1; // tLwMaterialZPass, ...ShadowCaster, ...Velocity

    // The slots of `shaders`, looked up the first time it is asked for (safe from any thread).
    static const ModelDrawSlots& of(sShader& shaders);
};
