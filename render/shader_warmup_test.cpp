// The shader warm-up on the null device: the pairs of a shader log made ahead of use.
#include "render/null/null_device.h"
#include "render/shaders/shader_log.h"
#include "render/shader_testing.h"
#include "render/shader_warmup.h"

namespace {

using namespace shadertest;

// Fixture holding a 32x32 null device, the shader system, one shader resource and the warm-up
// under test.
struct Warmup : ::testing::Test {
    void SetUp() override
    {
        RdPresentParams params;
        params.backBufferWidth = 32;
        params.backBufferHeight = 32;
        RdDevice* created = nullptr;
        ASSERT_EQ(driver.createDevice(params, &created), RdResult::Ok);
        // The null driver's device is cast to RdNullDevice, so the test can read its counters().
        device.reset(static_cast<RdNullDevice*>(created));
    }
    void TearDown() override
    {
        // Torn down in order: the warm-up's objects first, then the resource, then the device they
        // were made on.
        warmup.releaseDeviceObjects();
        resource.unload(); // device shaders go before the device
        device.reset();
    }

    RdNullDriver driver;
    std::unique_ptr<RdNullDevice> device;
    sShader system;
    rShader resource;
    ShaderWarmup warmup;
};

TEST_F(Warmup, WarmUpMakesEveryLoggedPairOnceAndSkipsTheUnknown)
{
    BfxFile file;
    file.techniques.push_back(technique("tLwTestWarm", {{"Mode", {"A", "B"}}}));
    ASSERT_TRUE(shadertest::load(resource, bytes(file))) << resource.lastError();
    const u32 id = rdShaderHash("tLwTestWarm");
    std::vector<u8> log;
    // Of these four entries the test expects two to be skipped: one names a technique that is not
    // loaded, and the last names a value the loaded technique lacks.
    ASSERT_TRUE(rdWriteShaderLog({{id, 0, 0}, {id, 0, 1}, {rdShaderHash("tLwNotLoaded"), 0, 0}, {id, 3, 0}}, log));
    std::vector<ShaderLogEntry> entries;
    std::string error;
    ASSERT_TRUE(rdReadShaderLog(log.data(), log.size(), entries, error)) << error;
    warmup.start(entries);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    EXPECT_EQ(warmup.step(*device, system, 1), 1u);
    EXPECT_FALSE(warmup.done());
    // One of four entries consumed gives 1/4 = 0.25.
    EXPECT_EQ(warmup.progress(), 0.25f);
    // Makes the second known pair and passes over both skipped entries. The return value counts
    // only the pairs made.
    EXPECT_EQ(warmup.step(*device, system, 10), 1u);
    EXPECT_TRUE(warmup.done());
    EXPECT_EQ(warmup.skipped(), 2u);
    // One draw for each pair made.
    EXPECT_EQ(device->counters().draws, 2u);
    EXPECT_NE(resource.techniqueAt(0)->vertexShaderAt(0).device, nullptr);
    ShaderWarmup::drawProgressBar(*device, 32, 32, 0.5f);
    // This test makes no clears before the bar, so drawing the bar is expected to take two.
    EXPECT_EQ(device->counters().clears, 2u);
    ASSERT_EQ(device->endScene(), RdResult::Ok);
}

} // namespace
