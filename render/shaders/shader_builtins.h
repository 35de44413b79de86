#pragma once
// The parameters every shader file and engine system may use without registering them first:
// name, type and register count, registered in this order when the shader system starts.
// Shader sources declare them with a matching GLSL type (tools/technique_source.h).
#include <span>

#include "render/shaders/shader_types.h"

struct ShaderBuiltin {
    const char* name;
    ShaderParamType type;
    u8 count; // registers; 1 for samplers and booleans
};

std::span<const ShaderBuiltin> rdShaderBuiltins();
// Null when `name` is not built in (compared without case).
const ShaderBuiltin* rdFindShaderBuiltin(const char* name);

// The technique names engine code looks up (hashed when first used).
std::span<const char* const> rdEngineTechniqueNames();
