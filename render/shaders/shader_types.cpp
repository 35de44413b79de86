/*
 * Gives each shader parameter type a readable name for messages and picks the binding group a
 * parameter of a type and register count goes into.
 */
#include "render/shaders/shader_types.h"

const char* rdShaderParamTypeName(ShaderParamType type)
{
    static const char* const kNames[] = {"sampler", "bool", "integer vector", "float", "float4", "float array",
                                         "joint block"};
    // Indexed by the enum's value; any value past the table reads as "unknown".
    return u32(type) < std::size(kNames) ? kNames[u32(type)] : "unknown";
}

ShaderBindingGroup rdShaderBindingGroup(ShaderParamType type, u32 registers)
{
    switch (type) {
    case ShaderParamType::Sampler: return ShaderBindingGroup::Samplers;
    case ShaderParamType::Bool: return ShaderBindingGroup::Booleans;
    case ShaderParamType::IntVector: return ShaderBindingGroup::IntVectors;
    case ShaderParamType::Float: return ShaderBindingGroup::SingleFloats;
    case ShaderParamType::Float4:
        // A one-register float4 is bound like a single float; wider ones, such as 3- or 4-register
        // matrices, go with the float arrays.
        return registers == 1 ? ShaderBindingGroup::SingleFloats : ShaderBindingGroup::FloatArrays;
    case ShaderParamType::FloatArray: return ShaderBindingGroup::VariableArrays;
    // Joint blocks and unknown types get Count, which is no group.
    default: return ShaderBindingGroup::Count;
    }
}
