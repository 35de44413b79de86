#pragma once
// Checks shader text with glslangValidator exactly as the OpenGL backend will compile it (the
// device's declarations around it, render/gl/gl_shader_text.h), alone or linked as a pair, and
// reports which uniforms and inputs the code really uses.
#include <set>
#include <string>
#include <vector>

#include "render/device/resources.h"

struct GlslStageText {
    RdShaderStage stage;
    std::string text; // as the device takes it
};

struct GlslReflection {
    std::set<std::string> uniforms; // active uniform names, array suffixes dropped
    std::set<std::string> inputs;   // active stage inputs
};

// Links the texts into one program; `reflection` (optional) gets the active names. False with
// the validator's messages otherwise.
bool glslValidate(const std::vector<GlslStageText>& stages, GlslReflection* reflection, std::string& error);
