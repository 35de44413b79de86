#pragma once
// A "BFX" file as plain data: what the reader takes out of a file after checking every count,
// offset, index and register in it, and what the shader compiler hands its writer.
#include <string>
#include <vector>

#include "render/device/resources.h"
#include "render/shaders/shader_types.h"

struct BfxParameter {
    u32 id = 0; // name hash
    ShaderParamType type = ShaderParamType::Float4;
    u8 count = 1; // registers; unused for samplers
};

struct BfxBinding {
    u16 parameter = 0; // index into the file's parameters
    u8 reg = 0;        // first register; samplers: the stage among the shader's own stages
    u8 count = 0;      // registers; samplers: 0 in a file
    ShaderBindingGroup group = ShaderBindingGroup::Samplers;
};

struct BfxShader {
    RdShaderStage stage = RdShaderStage::Vertex;
    u32 inputs = 0; // input signature: bit n = input location n
    std::string text;
    std::vector<BfxBinding> bindings; // in group order
};

struct BfxSwitch {
    std::string name;
    std::vector<std::string> values;
    u32 stride = 1;
};

struct BfxTechnique {
    u32 id = 0;
    u32 passCount = 1;
    std::vector<BfxSwitch> switches;
    // pass * variationCount() + variation: vertex index << 16 | pixel index.
    std::vector<u32> selection;
    std::vector<BfxShader> vertex, pixel;

    u32 variationCount() const;
};

struct BfxFile {
    std::vector<BfxParameter> parameters;
    std::vector<BfxTechnique> techniques;
};

// Checks everything and fills `out`; false with a message saying what is wrong otherwise.
bool bfxRead(const u8* data, size_t size, BfxFile& out, std::string& error);

// Whether a binding of `group` may name a parameter of `type` with `registers` registers.
bool bfxGroupFits(ShaderBindingGroup group, ShaderParamType type, u32 registers);
// Registers of a kind a stage has: float, integer, boolean registers and sampler stages.
u32 bfxRegisterLimit(ShaderBindingGroup group, RdShaderStage stage);
