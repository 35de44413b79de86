// The shader system: parameter and technique slots, variations, loading files into the slots,
// what the render system asks of it, and the quality settings.
#include <bit>

#include "render/shaders/shader_builtins.h"
#include "render/shader_testing.h"
#include "render/commands/trans_testing.h"

namespace {

using namespace shadertest;

// Google Test builds a new fixture for each test, so each test starts from a freshly constructed
// sShader.
struct ShaderSystem : ::testing::Test {
    sShader system;
};

// Every material parameter must resolve to a slot that carries its own name, and every material
// sampler must be typed Sampler. The parameter count must equal the built-ins plus the material
// parameters that lie beyond them. A table of names then spot-checks type, register count and hash
// id.
TEST_F(ShaderSystem, BuiltInsAreRegisteredWithTheirTypesAndNames)
{
    // The built-ins first, then what materials set that is not among them.
    u32 materialOnly = 0;
    for (u32 i = 0; i < u32(MaterialParam::Count); ++i) {
        const s32 slot = system.materialSlot(MaterialParam(i));
        ASSERT_GE(slot, 0) << materialParamName(MaterialParam(i));
        EXPECT_STREQ(system.parameter(u32(slot)).mName.c_str(), materialParamName(MaterialParam(i)));
        // A slot at or past the built-in count was added after the built-ins, so this counts the
        // material parameters that are not built-ins.
        materialOnly += u32(slot) >= rdShaderBuiltins().size();
    }
    for (u32 i = 0; i < u32(MaterialSampler::Count); ++i)
        EXPECT_EQ(system.parameter(u32(system.materialSlot(MaterialSampler(i)))).mType, ShaderParamType::Sampler);
    // This holds only if each such material name took its own new slot and construction registered
    // nothing else.
    EXPECT_EQ(system.parameterCount(), rdShaderBuiltins().size() + materialOnly);
    const struct {
        const char* name;
        ShaderParamType type;
        u8 count;
    } cases[] = {{"gLwScreen", ShaderParamType::Float4, 1},        {"gLwJointWorld", ShaderParamType::FloatArray, 96},
                 {"gLwWorld", ShaderParamType::Float4, 3},         {"gLwViewProj", ShaderParamType::Float4, 4},
                 {"gLwSHc", ShaderParamType::FloatArray, 7},       {"LwSamplerAlbedoMap", ShaderParamType::Sampler, 1},
                 {"ShapeSampler15", ShaderParamType::Sampler, 1}, {"gLwLightEnable2", ShaderParamType::Bool, 1}};
    for (auto c : cases) {
        const s32 slot = system.parameterSlot(c.name);
        ASSERT_GE(slot, 0) << c.name;
        const sShader::ParameterDesc& p = system.parameter(slot);
        EXPECT_EQ(p.mType, c.type) << c.name;
        EXPECT_EQ(p.mRegCount, c.count) << c.name;
        EXPECT_STREQ(p.mName.c_str(), c.name);
        // The id is the hash of the name, so lookups by hash and by name reach the same slot.
        EXPECT_EQ(p.mId, rdShaderHash(c.name));
    }
}

TEST_F(ShaderSystem, ReRegisteringKeepsTheSlotItsTypeAndItsStorage)
{
    // The first registration fixes the type as Float4 and the size as 2 registers, and the default
    // value gets storage for 2.
    const s32 slot = system.findParameter("gLwTestVector", ShaderParamType::Float4, 2);
    ASSERT_GE(slot, 0);
    const ShaderValue before = system.defaults()[slot];
    EXPECT_EQ(before.count, 2u);
    ASSERT_NE(before.data, nullptr);
    // Another type, another size: the old slot answers and nothing about it changes.
    EXPECT_EQ(system.findParameter("gLwTestVector", ShaderParamType::Float4, 200), slot);
    EXPECT_EQ(system.findParameter(rdShaderHash("gLwTestVector"), ShaderParamType::Sampler, 1), slot);
    EXPECT_EQ(system.parameter(slot).mType, ShaderParamType::Float4);
    EXPECT_EQ(system.parameter(slot).mRegCount, 2);
    // The whole default entry compares equal, so its data pointer and count did not change when
    // the name was registered again.
    EXPECT_EQ(system.defaults()[slot], before);
    // The default of the largest parameter is readable to its end.
    const s32 big = system.findParameter("gLwTestBig", ShaderParamType::Float4, 255);
    const ShaderValue& value = system.defaults()[big];
    EXPECT_EQ(value.count, 255u);
    // 255 Float4 registers hold 255 × 4 = 1020 floats, so index 1019 is the last one, and it reads
    // as zero.
    EXPECT_EQ(static_cast<const f32*>(value.data)[255 * 4 - 1], 0.0f);
}

TEST_F(ShaderSystem, SamplersGetRecordsAndTablesEndAtTheirSize)
{
    const s32 a = system.findParameter("TestSamplerA", ShaderParamType::Sampler, 1);
    const s32 b = system.findParameter("TestSamplerB", ShaderParamType::Sampler, 1);
    // Two samplers registered one after the other get consecutive sampler-state records.
    EXPECT_EQ(system.parameter(b).mSamplerState, system.parameter(a).mSamplerState + 1);
    // This fills the parameter table with made-up ids starting at 0x1000 until it reaches
    // kShaderMaxParameters, and each of those registrations must succeed.
    for (u32 i = 0; system.parameterCount() < kShaderMaxParameters; ++i)
        ASSERT_GE(system.findParameter(0x1000 + i, ShaderParamType::Float, 1), 0);
    // Once the table is full, a new id gets -1.
    EXPECT_EQ(system.findParameter(0xFFFF0000u, ShaderParamType::Float, 1), -1);
    // A name that is already registered is still found after the table is full.
    EXPECT_EQ(system.findParameter("gLwWorld", ShaderParamType::Float4, 3), system.parameterSlot("gLwWorld"));

    const u32 before = system.techniqueCount();
    // The technique table fills the same way, from ids starting at 0x5000.
    for (u32 i = before; i < kShaderMaxTechniques; ++i)
        ASSERT_GE(system.findTechnique(0x5000 + i), 0);
    EXPECT_EQ(system.findTechnique(0xFFFF0001u), -1);
    // Even with the table full, the screen-copy technique's name still resolves to its reserved
    // slot.
    EXPECT_EQ(system.findTechnique("tLwScreenCopy"), system.screenCopy());
}

TEST_F(ShaderSystem, VariationsCountBySwitchStridesAndSelectByValueNames)
{
    BfxFile file;
    file.techniques.push_back(technique(
        "tLwTestSwitches", {{"Skin", {"Rigid", "Skin1", "Skin2", "Skin3", "Skin4", "Skin6", "Skin8"}},
                            {"Bump", {"VertexNormal", "NormalMap"}},
                            {"Fog", {"NoFog", "LinearFog", "DenseFog"}}}));
    rShader resource;
    ASSERT_TRUE(load(resource, bytes(file))) << resource.lastError();
    const ShaderTechnique* t = system.techniqueAt(system.findTechnique("tLwTestSwitches"));
    ASSERT_NE(t, nullptr);
    // 7 × 2 × 3 = 42 variations.
    EXPECT_EQ(t->variationCount(), 42u);
    // Each switch's stride is the product of the value counts of the switches before it: 1, then
    // 7, then 7 × 2 = 14. The technique() helper writes the same strides.
    EXPECT_EQ(t->switches()[0].stride, 1u);
    EXPECT_EQ(t->switches()[1].stride, 7u);
    EXPECT_EQ(t->switches()[2].stride, 14u);

    // Value names match regardless of case, as "skin3" and "NORMALMAP" show.
    const u32 v = t->selectByNames({"skin3", "NORMALMAP", "DenseFog"});
    // Skin3 is value 3, NormalMap is 1 and DenseFog is 2, giving 3 + 7 + 28 = 38.
    EXPECT_EQ(v, 3u + 1 * 7 + 2 * 14);
    EXPECT_EQ(t->switchValue(v, 0), 3u);
    EXPECT_EQ(t->switchValue(v, 1), 1u);
    EXPECT_EQ(t->switchValue(v, 2), 2u);
    // Only the switch that owns the name changes: Rigid sets Skin to 0 and keeps Bump 1 and Fog 2,
    // giving 0 + 7 + 28 = 35.
    EXPECT_EQ(t->selectByName(v, "Rigid"), 0u + 7 + 28);
    // A name that no switch has leaves the variation unchanged.
    EXPECT_EQ(t->selectByName(v, "NoSuchValue"), v);
    // Setting the first switch keeps the others: variation 23 with Skin set to 3 is 24.
    EXPECT_EQ(t->withSwitchValue(23, 0, 3), 24u);
    // 99 is held to Skin's last value, 6, giving 6 + 7 + 14 = 27.
    EXPECT_EQ(t->withSwitchValue(23, 0, 99), 27u); // held within the switch's values
}

TEST_F(ShaderSystem, ShadersOfAPassAndVariationAndMissingOnes)
{
    BfxFile file;
    BfxTechnique t = technique("tLwTestPairs", {{"Mode", {"A", "B", "C"}}});
    t.passCount = 2;
    // The helper already added vertex shader 0, so this one becomes vertex shader 1.
    t.vertex.push_back(shader(RdShaderStage::Vertex, "void main() { gl_Position = vec4(1.0); }"));
    // Pass 0: A and B draw, C names a vertex shader past the list; pass 1: only B has a pair.
    t.selection = {0u << 16 | 0, 1u << 16 | 0, 5u << 16 | 0, 0xFFFFu << 16 | 0, 1u << 16 | 0, 0u << 16 | 0xFFFF};
    file.techniques.push_back(t);
    rShader resource;
    ASSERT_TRUE(load(resource, bytes(file))) << resource.lastError();
    const s32 slot = system.findTechnique("tLwTestPairs");
    const ShaderTechnique* loaded = system.techniqueAt(slot);
    ASSERT_NE(loaded, nullptr);
    // Pass 0, variation 1 is entry 1, which names vertex shader 1.
    EXPECT_EQ(system.shaders(slot, ShaderSelector::make(0, 1)).vertex, &loaded->vertexShaderAt(1));
    // Entry 2 names vertex shader 5, but only 2 vertex shaders exist, so no pair comes back.
    EXPECT_FALSE(system.shaders(slot, ShaderSelector::make(0, 2)));
    // Entry 3 has no vertex shader.
    EXPECT_FALSE(system.shaders(slot, ShaderSelector::make(1, 0)));
    EXPECT_TRUE(system.shaders(slot, ShaderSelector::make(1, 1)));
    // Pass 2 is past the technique's two passes.
    EXPECT_FALSE(system.shaders(slot, ShaderSelector::make(2, 0)));
    // Variation 3 is past the Mode switch's three values.
    EXPECT_FALSE(system.shaders(slot, ShaderSelector::make(0, 3)));
    EXPECT_FALSE(system.shaders(system.screenClear(), 0)); // requested, never loaded
    // Variation 1 is the only one with a pair in both passes: variation 0 has none in pass 1, and
    // variation 2 has none in either pass.
    EXPECT_FALSE(loaded->enabled(0));
    EXPECT_TRUE(loaded->enabled(1));
}

TEST_F(ShaderSystem, UnloadingEmptiesOnlyTheSlotsStillHeld)
{
    BfxFile file;
    // The same technique id is loaded by two resources, and the later load takes the slot.
    file.techniques.push_back(technique("tLwTestShared"));
    auto first = std::make_unique<rShader>();
    rShader second;
    ASSERT_TRUE(load(*first, bytes(file)));
    ASSERT_TRUE(load(second, bytes(file)));
    const s32 slot = system.findTechnique("tLwTestShared");
    EXPECT_EQ(system.techniqueAt(slot), second.techniqueAt(0));
    first.reset(); // its technique no longer stands in the slot
    EXPECT_EQ(system.techniqueAt(slot), second.techniqueAt(0));
    second.unload();
    EXPECT_EQ(system.techniqueAt(slot), nullptr);
}

// The file declares the built-in Float4 gLwWorld as a Sampler, so the load must fail, the error
// must name the parameter, and the technique must not be installed.
TEST_F(ShaderSystem, AFileWhoseParameterTypeDisagreesIsRefusedAndChangesNothing)
{
    BfxFile file;
    file.parameters.push_back({rdShaderHash("gLwWorld"), ShaderParamType::Sampler, 1});
    file.techniques.push_back(technique("tLwTestRefused"));
    rShader resource;
    EXPECT_FALSE(load(resource, bytes(file)));
    EXPECT_NE(resource.lastError().find("gLwWorld"), std::string::npos) << resource.lastError();
    // Looking up the name may register a slot for it, but that slot must hold no technique.
    EXPECT_EQ(system.techniqueAt(system.findTechnique("tLwTestRefused")), nullptr);
}

TEST_F(ShaderSystem, BindingsNeverReachPastTheSlotsRegisters)
{
    // The file says 8 registers; the engine registered the name with 2 first.
    const s32 slot = system.findParameter("gLwTestNarrow", ShaderParamType::Float4, 2);
    BfxFile file;
    file.parameters.push_back({rdShaderHash("gLwTestNarrow"), ShaderParamType::Float4, 8});
    BfxTechnique t = technique("tLwTestNarrow");
    // A binding lists the file parameter index, then the register, then the register count, then
    // the group. Here that is parameter 0 at register 10 with 8 registers.
    t.vertex[0].bindings.push_back({0, 10, 8, ShaderBindingGroup::FloatArrays});
    file.techniques.push_back(t);
    rShader resource;
    ASSERT_TRUE(load(resource, bytes(file))) << resource.lastError();
    const ShaderBinding& b = resource.techniqueAt(0)->vertexShaderAt(0).bindings[0];
    // The binding is mapped from the file's parameter index to the system's slot.
    EXPECT_EQ(b.slot, slot);
    EXPECT_EQ(b.reg, 10);
    // The count is cut from the file's 8 to the 2 registers the slot was registered with.
    EXPECT_EQ(b.count, 2);
}

TEST_F(ShaderSystem, ALoadedTechniqueReplaysThroughTheRecordersWithItsBindingsAndDeviceShaders)
{
    BfxFile file;
    file.parameters.push_back({rdShaderHash("gLwTestMatrix"), ShaderParamType::Float4, 4});
    file.parameters.push_back({rdShaderHash("gLwTestColor"), ShaderParamType::Float4, 1});
    file.parameters.push_back({rdShaderHash("LwSamplerAlbedoMap"), ShaderParamType::Sampler, 1});
    BfxTechnique t = technique("tLwTestReplayed");
    // Vertex shader binding: parameter 0, the matrix, goes to register 4 with 4 registers.
    t.vertex[0].bindings.push_back({0, 4, 4, ShaderBindingGroup::FloatArrays});
    // Pixel shader bindings: parameter 2, the albedo sampler, goes to sampler register 1.
    // Parameter 1, the colour, goes to register 2 with 1 register.
    t.pixel[0].bindings.push_back({2, 1, 0, ShaderBindingGroup::Samplers});
    t.pixel[0].bindings.push_back({1, 2, 1, ShaderBindingGroup::SingleFloats});
    file.techniques.push_back(t);
    rShader resource;
    ASSERT_TRUE(load(resource, bytes(file))) << resource.lastError();
    ShaderTechnique* loaded = system.techniqueAt(system.findTechnique("tLwTestReplayed"));
    ASSERT_NE(loaded, nullptr);

    transtest::Kit kit;
    cTrans::Technique* technique = kit.keep(cTrans::Technique::create(*kit.registry, *loaded));
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->source(), loaded);
    RdTexture* albedo = nullptr;
    ASSERT_EQ(kit.device->createTexture(4, 4, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &albedo), RdResult::Ok);
    const f32 matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const f32 color[4] = {1, 0.5f, 0.25f, 1};
    kit.trans.setTechnique(technique);
    kit.trans.recordTarget({});
    // Values are set through the system's slots, not the file's parameter indices.
    kit.trans.setFloats(u32(system.parameterSlot("gLwTestMatrix")), matrix, 4);
    kit.trans.setFloats(u32(system.parameterSlot("gLwTestColor")), color, 1);
    kit.trans.setSampler(u32(system.parameterSlot("LwSamplerAlbedoMap")), albedo);
    EXPECT_TRUE(kit.draw());
    const std::vector<std::string> lines = kit.replay();
    // The filter keeps only the lines of these three kinds, in replay order. The constant calls
    // carry each binding's register and count, and the sampler lands on texture stage 1.
    EXPECT_EQ(transtest::only(lines, {"setVertexShaderConstantF", "setPixelShaderConstantF", "setTexture(1,"}),
              (std::vector<std::string>{"setTexture(1, none)", "setVertexShaderConstantF(4, 4)", "setTexture(1, texture)",
                                "setPixelShaderConstantF(2, 1)"}));
    // The replay made the device shaders in the loaded technique, where the warm-up finds them.
    EXPECT_NE(loaded->vertexShaderAt(0).device, nullptr);
    EXPECT_NE(loaded->pixelShaderAt(0).device, nullptr);
    // The used-shader log keys an entry by the technique id in the upper 32 bits, and here the
    // lower 32 bits are zero.
    EXPECT_EQ(kit.trans.usedShaders().count(u64(loaded->id()) << 32), 1u);
    // The device going takes them with it, whoever still holds the technique.
    system.dropDeviceShaders();
    EXPECT_EQ(loaded->vertexShaderAt(0).device, nullptr);
    // The test made the texture itself, so it releases it.
    albedo->release();
}

TEST_F(ShaderSystem, MaterialsSeeTheLoadedTechniquesSwitches)
{
    BfxFile file;
    file.techniques.push_back(technique("tLwTestMaterial", {{"Skin", {"Rigid", "Skin1"}}, {"Bump", {"Flat", "Map"}}}));
    rShader resource;
    ASSERT_TRUE(load(resource, bytes(file))) << resource.lastError();
    // The material table answers from the same slots as the shader system.
    MaterialTechniques* table = MaterialTechniques::current();
    ASSERT_NE(table, nullptr);
    const s32 slot = table->findTechnique("tLwTestMaterial");
    EXPECT_EQ(slot, system.findTechnique("tLwTestMaterial"));
    EXPECT_STREQ(table->techniqueName(slot), "tLwTestMaterial");
    EXPECT_EQ(table->switchCount(slot), 2u);
    EXPECT_EQ(table->switchValueCount(slot, 1), 2u);
    EXPECT_STREQ(table->switchValueName(slot, 1, 1), "Map");
    // Value index 2 is past Bump's two values.
    EXPECT_EQ(table->switchValueName(slot, 1, 2), nullptr);
    // A technique that was never loaded reports no switches.
    EXPECT_EQ(table->switchCount(table->findTechnique("tLwTestNotLoaded")), 0u);
    // A negative slot gives an empty name, not null.
    EXPECT_STREQ(table->techniqueName(-1), "");
}

TEST_F(ShaderSystem, RecorderPrimingSetsTheSceneValues)
{
    ShaderValueTable values = system.defaults();
    system.mTestParam[2] = 5.0f;
    // The second argument sets the sign of gLwDFAAFactor: 1 gives -1.0 here and 0 gives 1.0 below.
    system.primeRecorder(values, 1);
    const ShaderValue& test = values[system.parameterSlot("gLwTestParam")];
    ASSERT_EQ(test.count, 1u);
    EXPECT_EQ(static_cast<const f32*>(test.data)[2], 5.0f);
    // Scalar values are kept as raw bits, so they are read back through bit_cast.
    EXPECT_EQ(std::bit_cast<f32>(values[system.parameterSlot("gLwDFAAFactor")].scalar), -1.0f);
    system.primeRecorder(values, 0);
    EXPECT_EQ(std::bit_cast<f32>(values[system.parameterSlot("gLwDFAAFactor")].scalar), 1.0f);
    const ShaderValue& fog = values[system.parameterSlot("gLwFogPlane")];
    EXPECT_EQ(static_cast<const f32*>(fog.data)[0], 1.0f);
    EXPECT_EQ(static_cast<const f32*>(fog.data)[3], 1.0f);
    EXPECT_EQ(values[system.parameterSlot("LwSamplerEnvironmentMap")].data, nullptr); // no cube map handed in yet
}

TEST_F(ShaderSystem, JointBindingCoversTheBlockInBothBuffers)
{
    // 85 joints, each taking 12 floats (three Float4 rows).
    const JointMatrixPool::Handle block = system.reserveJoints(85);
    system.beginFrame();
    // The write address is taken between beginFrame and endFrame, where the frame's matrices are
    // written.
    auto* matrices = reinterpret_cast<f32*>(system.jointWriteAddress(block));
    ASSERT_NE(matrices, nullptr);
    // Joint 84 starts at float 84 × 12 = 1008.
    matrices[84 * 12] = 7.0f; // the 85th joint's first value
    system.endFrame();
    ShaderValueTable values = system.defaults();
    system.bindJoints(values, block);
    const ShaderValue& now = values[system.parameterSlot("gLwJointWorld")];
    const ShaderValue& before = values[system.parameterSlot("gLwJointWorldPrev")];
    // 85 joints × 3 registers = 255, so the binding covers exactly the reserved block.
    EXPECT_EQ(now.count, 255u);
    EXPECT_EQ(static_cast<const f32*>(now.data)[84 * 12], 7.0f);
    // The previous-frame parameter points at the pool's other buffer for the same block, with the
    // same count.
    EXPECT_EQ(before.data, system.jointPool().previous(block));
    EXPECT_EQ(before.count, 255u);

    system.bindJoints(values, JointMatrixPool::kNone); // no room: identity matrices
    const auto* identity = static_cast<const f32*>(values[system.parameterSlot("gLwJointWorld")].data);
    // Read as rows of four floats, the diagonal of three identity rows sits at indices 0, 5 and
    // 10.
    EXPECT_EQ(identity[0], 1.0f);
    EXPECT_EQ(identity[5], 1.0f);
    EXPECT_EQ(identity[10], 1.0f);
    EXPECT_EQ(identity[1], 0.0f);
}

TEST_F(ShaderSystem, TextureFilterRewritesTheMaterialSamplers)
{
    // Finds a parameter's sampler record through the record index stored in its description.
    auto state = [&](const char* name) { return system.samplerStates()[system.parameter(system.parameterSlot(name)).mSamplerState]; };
    const struct {
        s32 filter;
        RdTextureFilter min, mip;
        u32 anisotropy;
    } cases[] = {{sShader::FILTER_BILINEAR, RdTextureFilter::Linear, RdTextureFilter::Point, 1},
                 {sShader::FILTER_TRILINEAR, RdTextureFilter::Linear, RdTextureFilter::Linear, 1},
                 {sShader::FILTER_ANISOTROPIC8X, RdTextureFilter::Anisotropic, RdTextureFilter::Linear, 8},
                 {sShader::FILTER_ANISOTROPIC16X, RdTextureFilter::Anisotropic, RdTextureFilter::Linear, 16}};
    // The mask-map sampler is taken as a control, and no filter setting may change it.
    const ShaderSamplerState untouched = state("LwSamplerMaskMap");
    for (auto c : cases) {
        system.setTextureFilter(c.filter);
        for (const char* name : {"LwSamplerAlbedoMap", "LwSamplerAlbedoMap2", "LwSamplerNormalMap"}) {
            EXPECT_EQ(state(name).minFilter(), u32(c.min)) << name;
            // Magnification stays linear at every setting; only the minification filter, the mip
            // filter and the anisotropy change.
            EXPECT_EQ(state(name).magFilter(), u32(RdTextureFilter::Linear)) << name;
            EXPECT_EQ(state(name).mipFilter(), u32(c.mip)) << name;
            EXPECT_EQ(state(name).maxAnisotropy(), c.anisotropy) << name;
        }
    }
    EXPECT_EQ(state("LwSamplerMaskMap"), untouched);
}

TEST_F(ShaderSystem, LightingSetsTheLimitsAndRestartsTheWarmUp)
{
    const u32 generation = system.warmupGeneration();
    // Medium lighting allows 2 lights and 2 simple lights, and it starts a new warm-up generation.
    system.setLighting(sShader::LEVEL_MEDIUM);
    EXPECT_EQ(system.lightLimit(), 2u);
    EXPECT_EQ(system.simpleLightLimit(), 2u);
    EXPECT_EQ(system.warmupGeneration(), generation + 1);
    // Setting the same level again must not restart the warm-up.
    system.setLighting(sShader::LEVEL_MEDIUM);
    EXPECT_EQ(system.warmupGeneration(), generation + 1);
    system.setLighting(sShader::LEVEL_LOW);
    EXPECT_EQ(system.lightLimit(), 1u);
}

TEST_F(ShaderSystem, SmallTextureMemoryLowersTheTextureDetail)
{
    RdCaps caps{};
    // 512 MiB of texture memory keeps full detail (0), and 128 MiB lowers it to 2.
    caps.textureMemory = u64(512) << 20;
    system.adoptDeviceCaps(caps);
    EXPECT_EQ(system.textureDetail(), 0);
    caps.textureMemory = u64(128) << 20;
    system.adoptDeviceCaps(caps);
    EXPECT_EQ(system.textureDetail(), 2);
}

TEST(SamplerStateRecord, FieldsRoundTripThroughTheWords)
{
    ShaderSamplerState s;
    s.setAddressU(3);
    s.setAddressV(4);
    s.setAddressW(1);
    s.setMaxMipLevel(5);
    s.setMaxAnisotropy(16);
    s.setMagFilter(2);
    s.setMinFilter(3);
    s.setMipFilter(2);
    s.setMipLodBias(-1.5f);
    s.setBorderColor(0xFF00FF00);
    // Word 0 packs address U, V and W in 4-bit fields, the max mip level from bit 12, anisotropy
    // from bit 20 stored as value minus one (16 becomes 15), the mag filter from bit 24 and the
    // min filter from bit 27.
    EXPECT_EQ(s.words[0], 3u | 4u << 4 | 1u << 8 | 5u << 12 | 15u << 20 | 2u << 24 | 3u << 27);
    // The mip filter takes the low 3 bits of word 1.
    EXPECT_EQ(s.words[1] & 7, 2u);
    // The mip LOD bias is kept in 1/32 steps as a 10-bit field from bit 10: -1.5 × 32 = -48 in
    // two's complement.
    EXPECT_EQ((s.words[1] >> 10) & 0x3FF, u32(-48) & 0x3FF);
    EXPECT_EQ(s.mipLodBias(), -1.5f);
    EXPECT_EQ(s.deviceValue(RdSamplerState::MaxAnisotropy), 16u);
    // The device gets the bias as the bit pattern of the float.
    EXPECT_EQ(s.deviceValue(RdSamplerState::MipLodBias), std::bit_cast<u32>(-1.5f));
    s.setMipLodBias(1000.0f);
    // 1000 is held to the largest positive 10-bit step, 511, giving 511 / 32 = 15.96875.
    EXPECT_EQ(s.mipLodBias(), 511.0f / 32.0f);
}

} // namespace
