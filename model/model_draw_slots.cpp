#include "model/model_draw_slots.h"

#include <atomic>
#include <mutex>

#include "render/shader_system.h"

const ModelDrawSlots& ModelDrawSlots::of(sShader& shaders)
{
    static std::mutex lock;
    static std::atomic<u64> owner{0}; // the serial of the shader system the slots are of
    static ModelDrawSlots slots;
    if (owner.load(std::memory_order_acquire) != shaders.serial()) {
        std::lock_guard<std::mutex> guard(lock);
        if (owner.load(std::memory_order_relaxed) != shaders.serial()) {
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
            s.zPass = shaders.findTechnique("tLwMaterialZPass");
            s.shadowCaster = shaders.findTechnique("tLwMaterialShadowCaster");
            s.velocity = shaders.findTechnique("tLwMaterialVelocity");
            slots = s;
            owner.store(shaders.serial(), std::memory_order_release);
        }
    }
    return slots;
}
