/*
 * Keeps a record of what each shader stage last received and sends only the differences. apply
 * picks the record of the vertex stage or of the other stage. It then lets switchShader drop the
 * entries of the outgoing shader's slots that the new shader does not bind. For each binding,
 * samplers go to sendSampler, which compares texture and sampler states against knownStages. Other
 * bindings are compared on register, count and value before sendRegisters issues the device call.
 * mCalls is reset by each apply and counts what that apply sent.
 */
#include "render/shader_binder.h"

#include <algorithm>
#include <bitset>
#include <cstring>

void ShaderBinder::reset()
{
    for (Stage& stage : mStages)
        stage = Stage();
}

void ShaderBinder::switchShader(Stage& stage, const ShaderCode& code)
{
    if (stage.code == &code)
        return;
    if (stage.code) {
        // Slots the new shader also binds keep their entries, since apply still compares register
        // and count. Only the others are dropped, because the new shader may write a different
        // value into the register they name. For example, going from a shader binding slot 0 to
        // one binding only slot 1 drops slot 0, so returning resends it.
        std::bitset<kShaderMaxParameters> bound;
        for (const ShaderBinding& b : code.bindings)
            bound.set(b.slot);
        for (const ShaderBinding& b : stage.code->bindings)
            if (!bound.test(b.slot))
                stage.sent[b.slot].valid = false;
    }
    stage.code = &code;
}

void ShaderBinder::apply(RdDevice& device, const ShaderCode& code, const ShaderValueTable& values,
                         const ShaderSamplerState* samplerStates)
{
    mCalls = 0;
    // Record 0 serves vertex shaders; record 1 serves every other stage.
    Stage& stage = mStages[code.stage == RdShaderStage::Vertex ? 0 : 1];
    switchShader(stage, code);
    for (const ShaderBinding& b : code.bindings) {
        const ShaderValue& value = values[b.slot];
        if (b.group == ShaderBindingGroup::Samplers) {
            // For a sampler binding, b.count selects the shader system's sampler record and b.reg
            // the sampler index.
            sendSampler(device, stage, b, value, samplerStates[b.count]);
            continue;
        }
        Sent& sent = stage.sent[b.slot];
        // Skipped only when the entry is valid and matches in register, count and value, with
        // ShaderValue's own == deciding the value.
        if (sent.valid && sent.reg == b.reg && sent.count == b.count && sent.value == value)
            continue;
        sendRegisters(device, code.stage, b, value);
        // Stored even when sendRegisters made no device call (an empty vector), so an unchanged
        // empty value is skipped next time.
        sent = {value, b.reg, b.count, true};
    }
}

void ShaderBinder::sendSampler(RdDevice& device, Stage& stage, const ShaderBinding& b, const ShaderValue& value,
                               const ShaderSamplerState& state)
{
    const u32 index = b.reg; // the reader keeps it below the stage's sampler count
    // Vertex samplers sit RD_VERTEX_SAMPLER_BASE above their index; in the tests, vertex register
    // 1 lands on device stage 17.
    const u32 deviceStage = index + (stage.code->stage == RdShaderStage::Vertex ? u32(RD_VERTEX_SAMPLER_BASE) : 0u);
    auto* texture = static_cast<RdTexture*>(const_cast<void*>(value.data));
    const bool known = stage.knownStages & (1u << index);
    // The texture is compared by pointer. An unknown stage is always set, whatever the record
    // holds.
    if (!known || stage.textures[index] != texture) {
        rdCheck(device.setTexture(deviceStage, texture), "setTexture");
        stage.textures[index] = texture;
        ++mCalls;
    }
    // Once the stage is known and the whole sampler record is equal, there is no state left to
    // send.
    if (known && stage.states[index] == state)
        return;
    for (u32 s = 0; s < u32(RdSamplerState::Count); ++s) {
        const auto which = RdSamplerState(s);
        if (which == RdSamplerState::SrgbTexture)
            continue;
        const u32 v = state.deviceValue(which);
        // Each state is compared on its own, so a change to one field, such as max anisotropy,
        // costs one call.
        if (!known || stage.states[index].deviceValue(which) != v) {
            device.setSamplerState(deviceStage, which, v); // a refused value keeps the old state
            ++mCalls;
        }
    }
    // The record is stored as asked even if the device refused a value, and the stage counts as
    // known from here on.
    stage.states[index] = state;
    stage.knownStages |= 1u << index;
}

void ShaderBinder::sendRegisters(RdDevice& device, RdShaderStage which, const ShaderBinding& b,
                                 const ShaderValue& value)
{
    const bool vertex = which == RdShaderStage::Vertex;
    ++mCalls;
    switch (b.type) {
    case ShaderParamType::Bool: {
        // A boolean parameter goes to one register as 0 or 1.
        const s32 on = value.scalar != 0;
        rdCheck(vertex ? device.setVertexShaderConstantB(b.reg, &on, 1) : device.setPixelShaderConstantB(b.reg, &on, 1),
                "setShaderConstantB");
        return;
    }
    case ShaderParamType::Float: {
        // A scalar float fills x of one register with y, z and w zeroed. memcpy moves its four
        // bytes from the scalar field.
        f32 v[4] = {};
        std::memcpy(&v[0], &value.scalar, 4);
        rdCheck(vertex ? device.setVertexShaderConstantF(b.reg, v, 1) : device.setPixelShaderConstantF(b.reg, v, 1),
                "setShaderConstantF");
        return;
    }
    case ShaderParamType::IntVector: {
        // Sends the smaller of the binding's register count and what the value holds. For example,
        // a 16-register binding with a 3-entry value sends 3; null data sends nothing.
        const u32 count = std::min<u32>(b.count, value.data ? value.count : 0);
        if (count == 0)
            return;
        const auto* data = static_cast<const s32*>(value.data);
        rdCheck(vertex ? device.setVertexShaderConstantI(b.reg, data, count)
                       : device.setPixelShaderConstantI(b.reg, data, count),
                "setShaderConstantI");
        return;
    }
    default: {
        // Same count rule as for integer vectors, applied to float registers.
        const u32 count = std::min<u32>(b.count, value.data ? value.count : 0);
        if (count == 0)
            return;
        const auto* data = static_cast<const f32*>(value.data);
        rdCheck(vertex ? device.setVertexShaderConstantF(b.reg, data, count)
                       : device.setPixelShaderConstantF(b.reg, data, count),
                "setShaderConstantF");
        return;
    }
    }
}
