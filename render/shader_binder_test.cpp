// Parameter bindings reaching the device (the null backend's call trace), and the warm-up.
#include <algorithm>

#include "render/null/null_device.h"
#include "render/screen_techniques.h"
#include "render/shader_binder.h"
#include "render/shader_log.h"
#include "render/shader_test_fixture.h"
#include "render/shader_warmup.h"

namespace {

using namespace shadertest;

// Fixture: a 32x32 null device, a shader system for parameter slots, defaults and sampler records,
// a resource that loads techniques, the binder under test and a warm-up.
struct Binding : ::testing::Test {
    void SetUp() override
    {
        RdPresentParams params;
        params.backBufferWidth = 32;
        params.backBufferHeight = 32;
        RdDevice* created = nullptr;
        // The ASSERT ends SetUp at once if the null driver refuses, before device takes ownership.
        ASSERT_EQ(driver.createDevice(params, &created), RdResult::Ok);
        device.reset(static_cast<RdNullDevice*>(created));
    }
    void TearDown() override
    {
        // The warm-up's device objects are released first, then the resource, then the device.
        warmup.releaseDeviceObjects();
        resource.unload(); // device shaders go before the device
        device.reset();
    }

    // Loads one technique whose vertex shader binds `bindings` over the named parameters.
    const ShaderTechnique& load(std::vector<std::pair<const char*, BfxBinding>> bindings)
    {
        BfxFile file;
        BfxTechnique t = technique("tLwTestBinder");
        for (auto& [name, b] : bindings) {
            // Each named parameter is looked up in the shader system. Its type and register count
            // are copied into the file, and the binding is pointed at that file entry.
            const s32 slot = system.parameterSlot(name);
            EXPECT_GE(slot, 0) << name;
            b.parameter = u16(file.parameters.size());
            file.parameters.push_back({rdShaderHash(name), system.parameter(slot).mType, system.parameter(slot).mRegCount});
            t.vertex[0].bindings.push_back(b);
        }
        file.techniques.push_back(t);
        EXPECT_TRUE(shadertest::load(resource, bytes(file))) << resource.lastError();
        // The technique is the first one loaded; all given bindings sit on its first vertex
        // shader.
        return *resource.techniqueAt(0);
    }

    std::vector<std::string> calls()
    {
        // Keeps only constant and texture calls from the null device's trace, each cut at " ->".
        // The trace is then cleared, so each call to calls() sees only the work done since the
        // previous one.
        std::vector<std::string> out;
        for (const std::string& line : device->trace())
            if (line.find("Constant") != std::string::npos || line.find("setTexture") != std::string::npos)
                out.push_back(line.substr(0, line.find(" ->")));
        device->clearTrace();
        return out;
    }

    RdNullDriver driver;
    std::unique_ptr<RdNullDevice> device;
    sShader system;
    rShader resource;
    ShaderBinder binder;
    ShaderWarmup warmup;
};

TEST_F(Binding, ValuesGoToTheirRegistersOnceUntilTheyChange)
{
    // load replaces the first binding field; the next two are register and count, which give the
    // expected (0, 1) and (4, 4) calls.
    const ShaderTechnique& t = load({{"gLwScreen", {0, 0, 1, ShaderBindingGroup::SingleFloats}},
                                     {"gLwViewProj", {0, 4, 4, ShaderBindingGroup::FloatArrays}}});
    ShaderValueTable values = system.defaults();
    const f32 screen[4] = {64, 32, 1.0f / 64, 1.0f / 32};
    // A one-register value for gLwScreen; gLwViewProj keeps the system's default.
    values[system.parameterSlot("gLwScreen")] = {screen, 1, 0};
    binder.apply(*device, t.vertexShaderAt(0), values, system.samplerStates());
    EXPECT_EQ(calls(), (std::vector<std::string>{"setVertexShaderConstantF(0, 1)", "setVertexShaderConstantF(4, 4)"}));
    // Same shader and same values: every entry matches, so nothing reaches the device.
    binder.apply(*device, t.vertexShaderAt(0), values, system.samplerStates());
    EXPECT_TRUE(calls().empty());
    const f32 other[4] = {1, 2, 3, 4};
    values[system.parameterSlot("gLwScreen")] = {other, 1, 0};
    // Only gLwScreen changed, so only register 0 is sent again.
    binder.apply(*device, t.vertexShaderAt(0), values, system.samplerStates());
    EXPECT_EQ(calls(), (std::vector<std::string>{"setVertexShaderConstantF(0, 1)"}));
}

TEST_F(Binding, AVariableArraySendsWhatTheValueHoldsAndNoMore)
{
    const ShaderTechnique& t = load({{"gLwLightParam", {0, 8, 16, ShaderBindingGroup::VariableArrays}}});
    ShaderValueTable values = system.defaults();
    const f32 lights[3][4] = {};
    // Three entries against a 16-register binding: only three registers are sent, starting at 8.
    values[system.parameterSlot("gLwLightParam")] = {lights, 3, 0};
    binder.apply(*device, t.vertexShaderAt(0), values, system.samplerStates());
    EXPECT_EQ(calls(), (std::vector<std::string>{"setVertexShaderConstantF(8, 3)"}));
    // The value now differs from the entry, but with null data the count is zero and no call is
    // made.
    values[system.parameterSlot("gLwLightParam")] = {nullptr, 0, 0};
    binder.apply(*device, t.vertexShaderAt(0), values, system.samplerStates());
    EXPECT_TRUE(calls().empty());
}

TEST_F(Binding, AnotherShaderForgetsWhatItDoesNotBind)
{
    BfxFile file;
    BfxTechnique t = technique("tLwTestSwitch");
    t.vertex.push_back(shader(RdShaderStage::Vertex, "void main() { gl_Position = vec4(2.0); }"));
    file.parameters.push_back({rdShaderHash("gLwScreen"), ShaderParamType::Float4, 1});
    file.parameters.push_back({rdShaderHash("gLwScreenOfs"), ShaderParamType::Float4, 1});
    t.vertex[0].bindings = {{0, 0, 1, ShaderBindingGroup::SingleFloats}};
    t.vertex[1].bindings = {{1, 0, 1, ShaderBindingGroup::SingleFloats}}; // the same register
    file.techniques.push_back(t);
    ASSERT_TRUE(shadertest::load(resource, bytes(file))) << resource.lastError();
    const ShaderTechnique& loaded = *resource.techniqueAt(0);
    const ShaderValueTable& values = system.defaults();
    // Slot 0, then slot 1, goes into register 0. Switching to shader 1 dropped slot 0's entry, and
    // calls() discards this trace.
    binder.apply(*device, loaded.vertexShaderAt(0), values, system.samplerStates());
    binder.apply(*device, loaded.vertexShaderAt(1), values, system.samplerStates());
    calls();
    // Register 0 now holds gLwScreenOfs: gLwScreen must be sent again.
    binder.apply(*device, loaded.vertexShaderAt(0), values, system.samplerStates());
    EXPECT_EQ(calls(), (std::vector<std::string>{"setVertexShaderConstantF(0, 1)"}));
}

TEST_F(Binding, SamplersBindTheirTextureAndRecordOnTheirStage)
{
    BfxFile file;
    BfxTechnique t = technique("tLwTestSampler");
    file.parameters.push_back({rdShaderHash("LinearSampler0"), ShaderParamType::Sampler, 1});
    // The pixel sampler uses index 3 and the vertex sampler index 1; the binding's count of 0
    // picks sampler record 0.
    t.pixel[0].bindings = {{0, 3, 0, ShaderBindingGroup::Samplers}};
    t.vertex[0].bindings = {{0, 1, 0, ShaderBindingGroup::Samplers}};
    file.techniques.push_back(t);
    ASSERT_TRUE(shadertest::load(resource, bytes(file))) << resource.lastError();
    RdTexture* texture = nullptr;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &texture), RdResult::Ok);
    ShaderValueTable values = system.defaults();
    // A sampler value carries the texture pointer as its data.
    values[system.parameterSlot("LinearSampler0")] = {texture, 0, 0};
    const ShaderTechnique& loaded = *resource.techniqueAt(0);
    binder.apply(*device, loaded.pixelShaderAt(0), values, system.samplerStates());
    binder.apply(*device, loaded.vertexShaderAt(0), values, system.samplerStates());
    std::vector<std::string> trace = calls();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "setTexture(3, texture)"), trace.end()) << ::testing::PrintToString(trace);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "setTexture(17, texture)"), trace.end());
    // Texture and states now match the pixel stage's records, so nothing is sent.
    binder.apply(*device, loaded.pixelShaderAt(0), values, system.samplerStates());
    EXPECT_EQ(binder.lastCalls(), 0u);
    // A changed record reaches the stage on the next apply.
    system.samplerState(system.parameter(system.parameterSlot("LinearSampler0")).mSamplerState).setMaxAnisotropy(4);
    binder.apply(*device, loaded.pixelShaderAt(0), values, system.samplerStates());
    // Only the anisotropy differs, so exactly one setSamplerState call is made.
    EXPECT_EQ(binder.lastCalls(), 1u);
    // Forgets the records and unbinds both device stages before the test drops its texture
    // reference.
    binder.reset();
    device->setTexture(3, nullptr);
    device->setTexture(17, nullptr);
    texture->release();
}

TEST_F(Binding, WarmUpMakesEveryLoggedPairOnceAndSkipsTheUnknown)
{
    BfxFile file;
    // One technique with two variations (Mode A and B).
    file.techniques.push_back(technique("tLwTestWarm", {{"Mode", {"A", "B"}}}));
    ASSERT_TRUE(shadertest::load(resource, bytes(file))) << resource.lastError();
    const u32 id = rdShaderHash("tLwTestWarm");
    std::vector<u8> log;
    // Four entries: pass 0 in variations 0 and 1 of the loaded technique, a technique that is not
    // loaded, and pass 3, which the test expects to be skipped.
    ASSERT_TRUE(rdWriteShaderLog({{id, 0, 0}, {id, 0, 1}, {rdShaderHash("tLwNotLoaded"), 0, 0}, {id, 3, 0}}, log));
    std::vector<ShaderLogEntry> entries;
    std::string error;
    ASSERT_TRUE(rdReadShaderLog(log.data(), log.size(), entries, error)) << error;
    warmup.start(entries);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    // A budget of 1 makes one pair; progress 0.25 is one entry of the four.
    EXPECT_EQ(warmup.step(*device, system, 1), 1u);
    EXPECT_FALSE(warmup.done());
    EXPECT_EQ(warmup.progress(), 0.25f);
    // The larger budget makes the second pair and skips the remaining two entries.
    EXPECT_EQ(warmup.step(*device, system, 10), 1u);
    EXPECT_TRUE(warmup.done());
    EXPECT_EQ(warmup.skipped(), 2u);
    // Two draws, one for each of the two pairs made.
    EXPECT_EQ(device->counters().draws, 2u);
    // Warming up left the technique's first vertex shader with a device object.
    EXPECT_NE(resource.techniqueAt(0)->vertexShaderAt(0).device, nullptr);
    ShaderWarmup::drawProgressBar(*device, 32, 32, 0.5f);
    EXPECT_EQ(device->counters().clears, 2u);
    ASSERT_EQ(device->endScene(), RdResult::Ok);
}

TEST(ShaderLog, DamagedLogsAreRefused)
{
    std::vector<u8> log;
    // A log holding one entry: technique 1, pass 2, variation 3.
    ASSERT_TRUE(rdWriteShaderLog({{1, 2, 3}}, log));
    std::vector<ShaderLogEntry> entries;
    std::string error;
    ASSERT_TRUE(rdReadShaderLog(log.data(), log.size(), entries, error));
    EXPECT_EQ(entries, (std::vector<ShaderLogEntry>{{1, 2, 3}}));
    // Dropping the last byte cuts the only entry short.
    EXPECT_FALSE(rdReadShaderLog(log.data(), log.size() - 1, entries, error)); // entry cut short
    // Byte 8 is the low byte of the entry count, so the count now claims more entries than the
    // data holds.
    log[8] = 0xFF;                                                          // count past the end
    EXPECT_FALSE(rdReadShaderLog(log.data(), log.size(), entries, error));
    // A damaged first byte breaks the magic.
    log[0] = 'X';
    EXPECT_FALSE(rdReadShaderLog(log.data(), log.size(), entries, error));
    // A pass of 256 does not fit the 8-bit pass field, and the test expects the writer to refuse
    // it.
    EXPECT_FALSE(rdWriteShaderLog({{1, 256, 0}}, log));
}

} // namespace
