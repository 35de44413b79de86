// "BFX" files: written and read back whole, and refused with a message for every kind of damage.
#include <cstring>
#include <functional>

#include "render/shaders/bfx_format.h"
#include "render/shader_testing.h"

namespace {

using namespace shadertest;

// Two parameters, one technique with two switches, a vertex shader with bindings and a pixel
// shader with a sampler.
BfxFile sample()
{
    BfxFile file;
    file.parameters = {{rdShaderHash("gLwViewProj"), ShaderParamType::Float4, 4},
                       {rdShaderHash("LinearSampler0"), ShaderParamType::Sampler, 1},
                       {rdShaderHash("gLwLightEnable0"), ShaderParamType::Bool, 1}};
    // Switches of 2 and 3 values give 6 variations, with strides 1 and 2.
    BfxTechnique t = technique("tLwTestSample", {{"Filter", {"Linear", "Point"}}, {"Color", {"Plain", "Tinted", "Grey"}}});
    // Bits 0 and 9 are set, so the shader reads input locations 0 and 9.
    t.vertex[0].inputs = 0x201;
    // Fields are {parameter, register, count, group}. The boolean parameter 2 takes register 3,
    // and the 4-register parameter 0 takes registers 4 to 7.
    t.vertex[0].bindings = {{2, 3, 1, ShaderBindingGroup::Booleans}, {0, 4, 4, ShaderBindingGroup::FloatArrays}};
    // A sampler binding has count 0, as a file stores it.
    t.pixel[0].bindings = {{1, 2, 0, ShaderBindingGroup::Samplers}};
    file.techniques.push_back(t);
    return file;
}

// memcpy writes in host byte order, which matches the little-endian file on little-endian hosts.
void putU32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }
u32 getU32(const std::vector<u8>& b, size_t at)
{
    u32 v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Where things are in sample()'s bytes.
struct Layout {
    // The technique table follows the 12-byte header and three 8-byte parameters; the descriptor
    // follows the one 16-byte technique entry.
    size_t technique = bfx::kHeaderSize + 3 * bfx::kParameterSize;
    size_t descriptor = technique + bfx::kTechniqueSize;
    size_t code;
    std::vector<u8> bytes;
    // The code block follows the descriptor; the descriptor size D is read from the technique
    // entry at offset 4.
    Layout() : bytes(shadertest::bytes(sample())) { code = descriptor + getU32(bytes, technique + 4); }
    // `field` is an offset into the descriptor header, for example 20 for the switch-table offset
    // or 28 for the vertex list offset.
    u32 d(size_t field) const { return getU32(bytes, descriptor + field); }
    // Reads the vertex list offset, then the list's first entry, to get the first vertex shader's
    // record offset within the descriptor.
    size_t vertexRecord() const { return descriptor + d(getU32(bytes, descriptor + 28)); }
    size_t pixelRecord() const { return descriptor + d(getU32(bytes, descriptor + 32)); }
    void setD(size_t field, u32 v) { putU32(bytes, descriptor + field, v); }
};

TEST(BfxFile, WhatTheWriterWritesReadsBackTheSame)
{
    const BfxFile in = sample();
    BfxFile out;
    std::string error;
    const std::vector<u8> data = bytes(in);
    ASSERT_TRUE(bfxRead(data.data(), data.size(), out, error)) << error;
    ASSERT_EQ(out.parameters.size(), in.parameters.size());
    for (size_t i = 0; i < in.parameters.size(); ++i) {
        EXPECT_EQ(out.parameters[i].id, in.parameters[i].id);
        EXPECT_EQ(out.parameters[i].type, in.parameters[i].type);
    }
    ASSERT_EQ(out.techniques.size(), 1u);
    const BfxTechnique& a = in.techniques[0];
    const BfxTechnique& b = out.techniques[0];
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.passCount, 1u);
    EXPECT_EQ(b.variationCount(), 6u);
    EXPECT_EQ(b.selection, a.selection);
    ASSERT_EQ(b.switches.size(), 2u);
    EXPECT_EQ(b.switches[1].name, "Color");
    EXPECT_EQ(b.switches[1].values, a.switches[1].values);
    EXPECT_EQ(b.switches[1].stride, 2u);
    EXPECT_EQ(b.vertex[0].text, a.vertex[0].text);
    EXPECT_EQ(b.vertex[0].inputs, 0x201u);
    ASSERT_EQ(b.vertex[0].bindings.size(), 2u);
    EXPECT_EQ(b.vertex[0].bindings[1].reg, 4);
    EXPECT_EQ(b.vertex[0].bindings[1].count, 4);
    EXPECT_EQ(b.vertex[0].bindings[1].group, ShaderBindingGroup::FloatArrays);
    EXPECT_EQ(b.pixel[0].bindings[0].group, ShaderBindingGroup::Samplers);
    EXPECT_EQ(b.pixel[0].stage, RdShaderStage::Pixel);
}

// Each case damages a fresh copy of sample()'s bytes and expects a refusal whose message contains
// the given text. An empty text matches any message, for cases where more than one check may fire
// first.
TEST(BfxFile, DamagedFilesAreRefusedWithAMessage)
{
    // Binding words start 16 bytes into a record, so byte 16 is the first binding's parameter and
    // byte 18 its register. Bytes 22 and 23 are the second binding's register and count. Byte 20
    // past a payload's start lies inside its text.
    const struct {
        const char* what;
        std::function<void(Layout&)> damage;
        const char* message;
    } cases[] = {
        {"magic", [](Layout& l) { l.bytes[0] = 'C'; }, "not a BFX"},
        {"version", [](Layout& l) { l.bytes[4] = 0x06; }, "version"},
        {"empty", [](Layout& l) { l.bytes.clear(); }, "not a BFX"},
        {"parameter count", [](Layout& l) { putU32(l.bytes, 8, 100000); }, "parameters runs past"},
        {"technique count", [](Layout& l) { l.bytes[6] = 200; }, "techniques runs past"},
        {"parameter type", [](Layout& l) { l.bytes[bfx::kHeaderSize + 4] = 9; }, "unknown type"},
        {"no registers", [](Layout& l) { l.bytes[bfx::kHeaderSize + 5] = 0; }, "no registers"},
        {"descriptor size", [](Layout& l) { putU32(l.bytes, l.technique + 4, 1u << 30); }, "past the end"},
        {"trailing bytes", [](Layout& l) { l.bytes.push_back(0); }, "follow the last"},
        {"cut short", [](Layout& l) { l.bytes.resize(l.bytes.size() - 1); }, "past the end"},
        {"switch table", [](Layout& l) { l.setD(20, 0xFFFFFF00); }, "switch table"},
        {"switch name", [](Layout& l) { putU32(l.bytes, l.descriptor + l.d(20), 0xFFFFFF); }, "bad name offset"},
        {"stride", [](Layout& l) { putU32(l.bytes, l.descriptor + l.d(20) + 12 + 4, 3u | 3u << 24); }, "stride"},
        {"no values", [](Layout& l) { putU32(l.bytes, l.descriptor + l.d(20) + 4, 1u); }, "no values"},
        {"value names", [](Layout& l) { putU32(l.bytes, l.descriptor + l.d(20) + 8, 0xFFFFFFF0); }, "value names"},
        {"variations", [](Layout& l) { l.setD(8, 7); }, "variations"},
        {"passes", [](Layout& l) { l.setD(0, 7); }, "passes"},
        {"selection table", [](Layout& l) { l.setD(24, 0xFFFFFFF0); }, "selection table"},
        {"vertex list", [](Layout& l) { l.setD(28, 0xFFFFFFF0); }, "vertex shader list"},
        {"pixel count", [](Layout& l) { l.setD(12, 0x10000); }, "more than"},
        {"shared records", [](Layout& l) { l.setD(12, 40); }, ""},
        {"record", [](Layout& l) { putU32(l.bytes, l.descriptor + l.d(28), 0xFFFFFFF0); }, "record lies outside"},
        {"payload offset", [](Layout& l) { putU32(l.bytes, l.vertexRecord() + 4, 0xFFFFFF00); }, "outside the code"},
        {"payload size", [](Layout& l) { putU32(l.bytes, l.vertexRecord() + 8, 3); }, "outside the code"},
        {"foreign code", [](Layout& l) { putU32(l.bytes, l.code + getU32(l.bytes, l.vertexRecord() + 4), 0xFFFE0300); },
         "not a GLSL payload"},
        {"stage", [](Layout& l) { putU32(l.bytes, l.code + getU32(l.bytes, l.vertexRecord() + 4) + 4, 1); }, "for stage"},
        {"text length", [](Layout& l) { putU32(l.bytes, l.code + getU32(l.bytes, l.vertexRecord() + 4) + 12, 2); },
         "text length"},
        {"zero in text", [](Layout& l) { l.bytes[l.code + getU32(l.bytes, l.vertexRecord() + 4) + 20] = 0; }, "zero byte"},
        {"count word", [](Layout& l) { putU32(l.bytes, l.vertexRecord() + 12, getU32(l.bytes, l.vertexRecord() + 12) + 1); },
         "add up"},
        {"bindings past the block", [](Layout& l) { putU32(l.bytes, l.vertexRecord() + 12, 127u << 25 | 63u << 15 | 63u << 4 | 1u); },
         ""},
        {"binding index", [](Layout& l) { l.bytes[l.vertexRecord() + 16] = 3; }, "names parameter 3"},
        {"boolean register", [](Layout& l) { l.bytes[l.vertexRecord() + 18] = 16; }, "register 16"},
        {"float registers", [](Layout& l) { l.bytes[l.vertexRecord() + 22] = 254; }, "registers 254"},
        {"binding over its parameter", [](Layout& l) { l.bytes[l.vertexRecord() + 23] = 5; }, "which has 4"},
        {"wrong group", [](Layout& l) { l.bytes[l.vertexRecord() + 16] = 0; }, "wrong group"},
        {"pixel sampler stage", [](Layout& l) { l.bytes[l.pixelRecord() + 18] = 16; }, "register 16"},
    };
    for (const auto& c : cases) {
        Layout layout;
        c.damage(layout);
        BfxFile out;
        std::string error;
        EXPECT_FALSE(bfxRead(layout.bytes.data(), layout.bytes.size(), out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // bfxRead empties out on failure, so nothing from the damaged file remains.
        EXPECT_TRUE(out.techniques.empty()) << c.what;
    }
}

// A resource that fails to load must not change which technique a name resolves to.
TEST(BfxFile, ARefusedFileLeavesTheSlotsAsTheyWere)
{
    sShader system;
    rShader good, bad;
    ASSERT_TRUE(load(good, bytes(sample())));
    const s32 slot = system.findTechnique("tLwTestSample");
    Layout layout;
    // Overwrites the vertex payload's tag so it no longer matches the GLSL tag.
    putU32(layout.bytes, layout.code + getU32(layout.bytes, layout.vertexRecord() + 4), 0xFFFE0300);
    EXPECT_FALSE(load(bad, layout.bytes));
    EXPECT_NE(bad.lastError().find("GLSL"), std::string::npos);
    // The slot still resolves to the technique of the resource that loaded.
    EXPECT_EQ(system.techniqueAt(slot), good.techniqueAt(0));
}

} // namespace
