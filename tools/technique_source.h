#pragma once
// The technique description ("*.bfx.txt" in content/), which the shader compiler turns into one
// "BFX" file. One statement a line; '#' starts a comment:
//
//   technique tLwScreenCopy             a technique by its name (hashed, render/shader_hash.h)
//   switch Filter Linear Point          a switch and its value names, the first switch varying
//   switch Color Plain Tinted           fastest; variations = product of the value counts
//   pass                                passes in order, each with one source per stage
//   vertex shader/screen/screen.vert.glsl   (paths from the content root; either may be
//   pixel shader/screen/copy.frag.glsl       left out: that pass then draws nothing)
//
// Sources are GLSL 4.50 as render/shader_interface.h describes, with these additions:
//   - `#include "path"` (from the content root) pastes a file once per shader;
//   - parameters are declared as plain uniforms, one a line, `uniform <type> <name>[<count>];`
//     with types bool, int, ivec2-4, float, vec2-4, mat2x4, mat3x4, mat4 (arrays of the vector
//     and matrix types) and the sampler types. The compiler places the ones the shader really
//     uses in registers and sampler stages; built-in names (render/shader_builtins.cpp) keep
//     their engine type, anything else is typed by its declaration. Matrices are row-vector
//     matrices: write `v * gLwViewProj`. Index arrays as usual: `gLwLightParam[i]`;
//   - each switch a shader mentions is defined for it: `Filter` is the value's index and
//     `Filter_Linear`, `Filter_Point` name the indexes, so `#if Filter == Filter_Point` works.
//     A shader is compiled once per combination of the switches it mentions.
// Names are identifiers; value names are unique within a technique so that selecting by name
// is unambiguous.
#include <string>
#include <vector>

#include "foundation/types.h"

struct TechniqueSourceSwitch {
    std::string name;
    std::vector<std::string> values;
};

struct TechniqueSourcePass {
    std::string vertex, pixel; // empty: none
    u32 line = 0;
};

struct TechniqueSource {
    std::string name;
    u32 line = 0;
    std::vector<TechniqueSourceSwitch> switches;
    std::vector<TechniqueSourcePass> passes;

    u32 variationCount() const;
};

bool parseTechniqueSource(const std::string& text, std::vector<TechniqueSource>& out, std::string& error);
bool isGlslIdentifier(const std::string& text);
