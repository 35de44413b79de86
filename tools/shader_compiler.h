#pragma once
// The shader compiler: technique descriptions and their GLSL 4.50 sources (the format is in
// tools/technique_source.h) become "BFX" files. Every switch combination a shader depends on is
// compiled once, the parameters it really uses are placed in registers and sampler stages, and
// every shader and every vertex/pixel pair is checked with glslangValidator as the OpenGL
// backend will compile it. Names whose hashes collide are refused.
#include <string>
#include <vector>

#include "render/shaders/bfx_file.h"

class ShaderNameRegistry;

struct ShaderCompileContext {
    std::string contentRoot;               // where source paths start
    ShaderNameRegistry* names = nullptr;   // shared by a build's files; null: the file's own
};

bool compileShaderFile(const std::string& description, const ShaderCompileContext& context, BfxFile& out,
                       std::string& error);
bool buildShaderFile(const std::string& description, const ShaderCompileContext& context, std::vector<u8>& out,
                     std::string& error);
