#pragma once
// For the shader tests: small "BFX" files described in a few lines, written by the tools'
// writer, and a shader system to load them into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memory_stream.h"
#include "render/shaders/shader_hash.h"
#include "render/shader_resource.h"
#include "render/shader_system.h"
#include "tools/bfx_writer.h"

namespace shadertest {

inline BfxShader shader(RdShaderStage stage, std::string text, std::vector<BfxBinding> bindings = {})
{
    BfxShader s;
    s.stage = stage;
    s.text = std::move(text);
    s.bindings = std::move(bindings);
    return s;
}

// One technique with the given switches (name, values), one pass, and every variation drawing
// vertex shader 0 with pixel shader 0.
inline BfxTechnique technique(const char* name, std::vector<BfxSwitch> switches = {})
{
    BfxTechnique t;
    t.id = rdShaderHash(name);
    u32 stride = 1;
    for (BfxSwitch& s : switches) {
        s.stride = stride;
        stride *= u32(s.values.size());
    }
    t.switches = std::move(switches);
    t.selection.assign(t.variationCount(), 0);
    t.vertex.push_back(shader(RdShaderStage::Vertex, "void main() { gl_Position = vec4(0.0); }"));
    t.pixel.push_back(shader(RdShaderStage::Pixel, "void main() { rdColor0 = vec4(1.0); }"));
    return t;
}

inline std::vector<u8> bytes(const BfxFile& file)
{
    std::vector<u8> out;
    std::string error;
    EXPECT_TRUE(writeBfx(file, out, error)) << error;
    return out;
}

// Loads bytes as a shader file into the running shader system.
inline bool load(rShader& resource, const std::vector<u8>& data)
{
    RkMemoryStream in(data.data(), data.size());
    return resource.load(in);
}

} // namespace shadertest
