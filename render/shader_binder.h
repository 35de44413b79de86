#pragma once
// Sends a shader's parameter values to the device as its bindings say, skipping what the
// registers and sampler stages already hold. One binder per device, on the thread that holds
// the device; each stage keeps what it last sent per parameter slot (its register, its count,
// the value), and a new shader forgets the entries of the previous one it does not bind.
#include "render/device.h"
#include "render/sampler_state.h"
#include "render/shader_technique.h"

class ShaderBinder {
public:
    // Everything unknown again, e.g. after a device reset.
    void reset();

    // Binds `code`'s parameters from `values`; `samplerStates` are the shader system's records.
    // Vectors send at most as many registers as the value holds; a sampler state the device
    // refuses leaves the stage's state as it was.
    void apply(RdDevice& device, const ShaderCode& code, const ShaderValueTable& values,
               const ShaderSamplerState* samplerStates);

    // Device calls made by the last apply, for tests.
    u32 lastCalls() const { return mCalls; }

private:
    struct Sent {
        ShaderValue value;
        u16 reg = 0xFFFF;
        u8 count = 0;
        bool valid = false;
    };
    struct Stage {
        const ShaderCode* code = nullptr;
        Sent sent[kShaderMaxParameters];
        RdTexture* textures[RD_PIXEL_SAMPLERS] = {};
        ShaderSamplerState states[RD_PIXEL_SAMPLERS];
        u32 knownStages = 0; // bit per sampler stage whose texture and states are known
    };

    void switchShader(Stage& stage, const ShaderCode& code);
    void sendSampler(RdDevice& device, Stage& stage, const ShaderBinding& b, const ShaderValue& value,
                     const ShaderSamplerState& state);
    void sendRegisters(RdDevice& device, RdShaderStage which, const ShaderBinding& b, const ShaderValue& value);

    Stage mStages[2];
    u32 mCalls = 0;
};
