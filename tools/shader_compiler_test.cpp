// The shader compiler: technique descriptions and GLSL sources in a scratch content folder,
// compiled, written, loaded by the engine; and the shipped shader content built whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <functional>

#include "foundation/memory_stream.h"
#include "foundation/temp_folder_testing.h"
#include "render/shaders/shader_hash.h"
#include "render/shaders/shader_log.h"
#include "render/shader_resource.h"
#include "render/shader_system.h"
#include "resource/archive.h"
#include "resource/resource_system.h"
#include "tools/bfx_writer.h"
#include "tools/content_builder.h"
#include "tools/shader_compiler.h"
#include "tools/shader_log_writer.h"
#include "tools/shader_name_registry.h"
#include "tools/technique_source.h"

namespace {

// Mentions no switch, so one vertex shader serves every variation. gLwUnusedHere is never read and
// must get no binding, and inNormal at location 4 is never read and must stay out of inputs.
const char* kVertex = R"(#version 450
// Fog is the switch this stage ignores.
uniform mat4 gLwViewProj;
uniform mat3x4 gLwJointWorld[4];
uniform vec4 gLwUnusedHere;
layout(location = 0) in vec4 inPosition;
layout(location = 3) in vec4 inBlendIndices;
layout(location = 4) in vec3 inNormal; // declared, never read
layout(location = 0) out vec3 vColor;
void main()
{
    vec3 p = inPosition * gLwJointWorld[int(inBlendIndices.x)];
    gl_Position = vec4(p, 1.0) * gLwViewProj;
    vColor = vec3(1.0);
}
)";

// gLwAlphaClip exists only when Fog is Dense, so the two Fog values give two pixel shaders, and
// only the Dense one binds it.
const char* kPixel = R"(#version 450
#include "shader/common.glsl"
uniform sampler2D LinearSampler0;
uniform bool gLwFogEnable;
uniform vec4 gLwLightParam[6];
#if Fog == Fog_Dense
uniform float gLwAlphaClip;
#endif
layout(location = 0) in vec3 vColor;
void main()
{
    vec4 c = texture(LinearSampler0, vec2(0.5)) * tint() + gLwLightParam[2];
#if Fog == Fog_Dense
    c.a -= gLwAlphaClip;
#endif
    rdColor0 = gLwFogEnable ? c : vec4(vColor, 1.0);
}
)";

// Pulled in by the pixel shader's include; its uniform still has to be placed.
const char* kCommon = R"(uniform vec4 gLwScreenColor;
vec4 tint() { return gLwScreenColor; }
)";

// Two switches of 2 and 3 values give 2 * 3 = 6 variations.
const char* kDescription = R"(# a test technique
technique tLwTestCompiled
    switch Fog NoFog Dense
    switch Extra One Two Three
    pass
        vertex shader/test.vert.glsl
        pixel shader/test.frag.glsl
)";

// Each test gets a fresh scratch content folder holding the three sources.
struct Compiling : ::testing::Test {
    TestTempFolder content;
    Compiling()
    {
        content.write("shader/test.vert.glsl", kVertex);
        content.write("shader/test.frag.glsl", kPixel);
        content.write("shader/common.glsl", kCommon);
    }
    bool compile(const std::string& description, BfxFile& out, std::string& error)
    {
        // A null registry makes each compile use a private one.
        return compileShaderFile(description, {content.path(), nullptr}, out, error);
    }
};

// Matches by the slot the system gives the name; null when the shader does not bind it.
const ShaderBinding* bindingOf(const sShader& system, const ShaderCode& code, const char* name)
{
    for (const ShaderBinding& b : code.bindings)
        if (b.slot == system.parameterSlot(name))
            return &b;
    return nullptr;
}

TEST_F(Compiling, AFileGoesThroughTheCompilerAndTheLoader)
{
    BfxFile file;
    std::string error;
    ASSERT_TRUE(compile(kDescription, file, error)) << error;
    std::vector<u8> data;
    ASSERT_TRUE(writeBfx(file, data, error)) << error;

    sShader system;
    rShader resource;
    RkMemoryStream in(data.data(), data.size());
    ASSERT_TRUE(resource.load(in)) << resource.lastError();
    const ShaderTechnique* t = system.techniqueAt(system.findTechnique("tLwTestCompiled"));
    ASSERT_NE(t, nullptr);
    // 2 Fog values times 3 Extra values.
    EXPECT_EQ(t->variationCount(), 6u);
    // The vertex stage mentions no switch: one shader serves all; the pixel stage depends on Fog only.
    EXPECT_EQ(t->vertexShaderCount(), 1u);
    EXPECT_EQ(t->pixelShaderCount(), 2u);
    for (u32 v = 0; v < 6; ++v)
        EXPECT_TRUE(t->enabled(v)) << v;
    // Dense and Three are variation 1 + 2 * 2 = 5. Pixel shaders are compiled in variation order,
    // NoFog first, so Dense is pixel shader 1.
    EXPECT_EQ(t->pixelShader(0, t->selectByNames({"Dense", "Three"})), &t->pixelShaderAt(1));

    const ShaderCode& vs = t->vertexShaderAt(0);
    EXPECT_EQ(vs.inputs, 1u << 0 | 1u << 3); // the normal is never read
    const ShaderBinding* viewProj = bindingOf(system, vs, "gLwViewProj");
    const ShaderBinding* joints = bindingOf(system, vs, "gLwJointWorld");
    ASSERT_TRUE(viewProj && joints);
    // mat4 takes 4 registers, and mat3x4[4] takes 3 * 4 = 12.
    EXPECT_EQ(viewProj->count, 4);
    EXPECT_EQ(joints->count, 12);
    EXPECT_EQ(joints->group, ShaderBindingGroup::VariableArrays); // a built-in keeps its engine type
    EXPECT_EQ(bindingOf(system, vs, "gLwUnusedHere"), nullptr);
    // Float registers are handed out in declaration order: 0 to 3, then from 4.
    EXPECT_EQ(viewProj->reg, 0);
    EXPECT_EQ(joints->reg, 4);

    const ShaderCode& plain = t->pixelShaderAt(0);
    const ShaderCode& dense = t->pixelShaderAt(1);
    EXPECT_EQ(bindingOf(system, plain, "gLwAlphaClip"), nullptr);
    ASSERT_NE(bindingOf(system, dense, "gLwAlphaClip"), nullptr);
    ASSERT_NE(bindingOf(system, dense, "gLwScreenColor"), nullptr); // from the include
    const ShaderBinding* sampler = bindingOf(system, dense, "LinearSampler0");
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->group, ShaderBindingGroup::Samplers);
    // The compiler writes 0 as a sampler's count; the loaded binding is expected to carry the
    // parameter's sampler state instead.
    EXPECT_EQ(sampler->count, system.parameter(system.parameterSlot("LinearSampler0")).mSamplerState);
    EXPECT_EQ(bindingOf(system, dense, "gLwFogEnable")->group, ShaderBindingGroup::Booleans);
    // Six vec4 elements at one register each.
    EXPECT_EQ(bindingOf(system, dense, "gLwLightParam")->count, 6);
    // Bindings come in group order.
    for (size_t i = 1; i < dense.bindings.size(); ++i)
        EXPECT_LE(dense.bindings[i - 1].group, dense.bindings[i].group);
    // Pixel sampler stage 0 with no vertex offset gives binding 0.
    EXPECT_NE(dense.text.find("layout(binding = 0) uniform sampler2D LinearSampler0;"), std::string::npos);
    // Indexing of the array is rewritten into accessor calls, so no subscript of the name remains.
    EXPECT_EQ(vs.text.find("gLwJointWorld["), std::string::npos);
}

TEST_F(Compiling, BadSourcesAreRefusedWithTheReason)
{
    // Each case gives a vertex source or a whole description, and a fragment the error must
    // contain.
    const struct {
        const char* what;
        std::string vertex, description;
        const char* message;
    } cases[] = {
        {"syntax", "void main() { gl_Position = nonsense; }", "", "does not compile"},
        {"colliding names", "uniform vec4 a;\nuniform vec4 b;\nvoid main() { gl_Position = a + b; }", "",
         "same hash"},
        {"built-in of another size", "uniform vec4 gLwWorld[4];\nvoid main() { gl_Position = gLwWorld[1]; }", "",
         "does not fit"},
        {"qualified parameter", "layout(binding = 2) uniform sampler2D s;\nvoid main() { gl_Position = vec4(0.0); }",
         "", "without qualifiers"},
        {"array without index", "uniform vec4 gLwLightParam[4];\nvec4 f(vec4 a[4]) { return a[0]; }\n"
                                "void main() { gl_Position = f(gLwLightParam); }",
         "", "without an index"},
        {"float array", "uniform float w[4];\nvoid main() { gl_Position = vec4(w[0]); }", "", "array of float"},
        {"unknown statement", "", "technique tLwX\n  shader\n", "unknown statement"},
        {"no pass", "", "technique tLwX\n", "no pass"},
        {"duplicate value", "", "technique tLwX\n switch A On Off\n switch B On\n pass\n", "used twice"},
        {"missing source", "", "technique tLwX\n pass\n  vertex shader/none.glsl\n", "cannot read shader/none.glsl"},
    };
    for (const auto& c : cases) {
        // Rewritten for every case; each compile builds a new Compiler with an empty source cache,
        // so the new text is read.
        content.write("shader/bad.vert.glsl", c.vertex);
        const std::string description =
            c.description.empty() ? "technique tLwTestBad\n pass\n  vertex shader/bad.vert.glsl\n  pixel shader/test.frag.glsl\n"
                                  : c.description;
        BfxFile file;
        std::string error;
        EXPECT_FALSE(compile(description, file, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(Compiling, TechniqueNamesAreClaimedAcrossTheFilesOfABuild)
{
    ShaderNameRegistry names;
    BfxFile file;
    std::string error;
    const std::string description = "technique tLwShared\n pass\n  vertex shader/test.vert.glsl\n";
    // The shared registry keeps the technique name claimed after the compile returns.
    ASSERT_TRUE(compileShaderFile(description, {content.path(), &names}, file, error)) << error;
    // The same name again is no collision; a different name with one hash is (one-letter names all share one).
    EXPECT_TRUE(names.claim("TLWSHARED", error));
    EXPECT_TRUE(names.claim("x", error));
    EXPECT_FALSE(names.claim("y", error));
}

// The shipped content: the shader archive the engine loads at start and the warm-up log.
TEST(ShaderContent, TheShaderArchiveAndLogBuildAndLoad)
{
    // The data tree the build made from the content tree.
    const std::filesystem::path data = QT_BUILT_DATA_DIR;
    // Resources are read from the built data tree.
    sResource resources(data.c_str());
    sShader system;
    rArchive* archive = resources.get<rArchive>(sShader::kArchivePath);
    ASSERT_NE(archive, nullptr);
    const ShaderTechnique* clear = system.techniqueAt(system.screenClear());
    const ShaderTechnique* copy = system.techniqueAt(system.screenCopy());
    const ShaderTechnique* standard = system.techniqueAt(system.findTechnique("tLwMaterialStandard"));
    ASSERT_TRUE(clear && copy && standard);
    EXPECT_TRUE(clear->enabled(0));
    EXPECT_EQ(copy->variationCount(), 4u);
    // Skin has 7 values, so the remaining switches multiply to 2.
    EXPECT_EQ(standard->variationCount(), 14u);
    EXPECT_EQ(standard->switches()[0].name, "Skin");
    EXPECT_EQ(standard->switches()[0].values.size(), 7u);
    for (u32 v = 0; v < standard->variationCount(); ++v)
        EXPECT_TRUE(standard->enabled(v)) << v;
    // The batcher's technique is in the archive; the font system's has a file of its own.
    const ShaderTechnique* prim = system.techniqueAt(system.findTechnique("tLwPrimStandard"));
    ASSERT_NE(prim, nullptr);
    // Three switches of 3, 2 and 4 values.
    EXPECT_EQ(prim->variationCount(), 3u * 2u * 4u);
    // Fetched separately because the font technique lives in its own file rather than the archive.
    rShader* fontFile = resources.get<rShader>("system\\lwshader\\LwFont");
    ASSERT_NE(fontFile, nullptr);
    const ShaderTechnique* font = system.techniqueAt(system.findTechnique("tLwFont"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->variationCount(), 10u);
    for (u32 v = 0; v < font->variationCount(); ++v)
        EXPECT_TRUE(font->enabled(v)) << v;

    std::ifstream logFile(data / "resource" / "shaderlog.slg", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    std::vector<ShaderLogEntry> entries;
    std::string error;
    ASSERT_TRUE(rdReadShaderLog(reinterpret_cast<const u8*>(log.data()), log.size(), entries, error)) << error;
    // clear, copy, standard, depth pre-pass, shadow caster, font, prim
    EXPECT_EQ(entries.size(), 1u + 4u + 14u + 7u + 7u + 4u + 4u);
    for (const ShaderLogEntry& e : entries)
        EXPECT_TRUE(system.shaders(system.findTechnique(e.technique), ShaderSelector::make(e.pass, e.variation)));
    // The archive fetched above must be the same object the system holds.
    EXPECT_EQ(system.shaderArchive(), archive); // the one the system asked for at start
    resources.release(archive);
    resources.release(fontFile);

    const struct {
        const char* line;
        const char* message;
    } bad[] = {{"tLwNoSuchTechnique 0", "no built shader file"},
               {"tLwScreenCopy 0 Bilinear", "no switch value"},
               {"tLwScreenCopy 1", "no pass"},
               {"tLwScreenCopy all 0", "nothing may follow"}};
    // Each malformed log line must be refused with its message fragment.
    for (auto b : bad) {
        std::vector<u8> out;
        EXPECT_FALSE(buildShaderLog(b.line, data.string(), out, error)) << b.line;
        EXPECT_NE(error.find(b.message), std::string::npos) << b.line << ": " << error;
    }
    std::vector<u8> out;
    ASSERT_TRUE(buildShaderLog("tLwScreenCopy 0 Point Tinted", data.string(), out, error)) << error;
    ASSERT_TRUE(rdReadShaderLog(out.data(), out.size(), entries, error));
    // One named variation gives one entry holding the technique's hash, the pass and the variation
    // index.
    EXPECT_EQ(entries, (std::vector<ShaderLogEntry>{{rdShaderHash("tLwScreenCopy"), 0, 3}}));
}

} // namespace
