/*
 * Finds, once per shader system, the parameter slots and technique slots model drawing sets, and
 * hands every later caller the same stored set.
 */
#include "model/model_draw_slots.h"

#include "render/shader_slot_cache.h"

const ModelDrawSlots& ModelDrawSlots::of(sShader& shaders)
{
    static ShaderSlotCache<ModelDrawSlots> cache;
    // The lambda runs the name lookups; per the header, a name the shaders lack leaves that slot
    // at -1.
    return cache.of(shaders, [](sShader& shaders) {
        ModelDrawSlots s;
        s.quantOffset = shaders.parameterSlot("gLwQuantPosOffset");
        s.quantScale = shaders.parameterSlot("gLwQuantPosScale");
        s.world = shaders.parameterSlot("gLwWorld");
        s.prevWorld = shaders.parameterSlot("gLwPrevWorld");
        s.streamOutScale = shaders.parameterSlot("gLwStreamOutQuantPosScale");
        s.streamOutInvScale = shaders.parameterSlot("gLwStreamOutQuantPosInvScale");
        s.streamOutOffset = shaders.parameterSlot("gLwStreamOutQuantPosOffset");
        s.velocityFactor = shaders.parameterSlot("gLwVelocityFactor");
        s.fogEnable = shaders.parameterSlot("gLwFogEnable");
        s.jointWorld = shaders.parameterSlot("gLwJointWorld");
        s.jointWorldPrev = shaders.parameterSlot("gLwJointWorldPrev");
        // Techniques come from findTechnique and parameters from parameterSlot, so the two kinds
        // of slot are separate numberings.
        s.zPass = shaders.findTechnique("tLwMaterialZPass");
        s.shadowCaster = shaders.findTechnique("tLwMaterialShadowCaster");
        s.velocity = shaders.findTechnique("tLwMaterialVelocity");
        return s;
    });
}
