// Materials: state words, sort keys, switches, and what apply hands a recording sink.
#include "render/materials/material_standard.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "foundation/property.h"
#include "foundation/temp_folder_testing.h"
#include "render/materials/material_techniques.h"
#include "render/textures/texture_testing.h"
#include "resource/resource_system.h"

namespace {

using namespace textest;

// Keeps the last value handed over for every name, and the order of the calls.
class RecordingSink : public MaterialSink {
public:
    // Defaults to false, so FogEnable reads off unless a test turns fog on.
    bool fogActive() const override { return fog; }
    void viewportSize(f32* width, f32* height) const override
    {
        *width = viewWidth;
        *height = viewHeight;
    }
    RkVec4 lightMaskSelector() const override { return selector; }

    // Recorded as the decimal pass, a space and the priority in hex.
    void setSortKey(u32 pass, u32 priority) override { put("key", std::to_string(pass) + " " + hex(priority)); }
    void setTechnique(s32 technique, u32 variation) override
    {
        put("technique", std::to_string(technique) + " " + std::to_string(variation));
    }
    void setDrawState(u32 word) override { put("draw", hex(word)); }
    void setBlendState(u32 word) override { put("blend", hex(word)); }
    // Parameters are keyed by their shader-side names, so tests look them up as gLw names.
    void setFloat(MaterialParam param, f32 value) override { put(materialParamName(param), real(value)); }
    void setFloat4(MaterialParam param, const RkVec4& v) override
    {
        put(materialParamName(param), real(v.x) + " " + real(v.y) + " " + real(v.z) + " " + real(v.w));
    }
    void setBool(MaterialParam param, bool value) override { put(materialParamName(param), value ? "on" : "off"); }
    void setTexture(MaterialSampler sampler, rTexture* texture) override
    {
        // A texture is recorded by its pointer value. Expectations build the same text with
        // textureText.
        put(materialSamplerName(sampler), "texture " + std::to_string(reinterpret_cast<uintptr_t>(texture)));
    }
    void setSystemTexture(MaterialSampler sampler, SystemTexture texture) override
    {
        // System textures are recorded by their path, so fallbacks compare as strings such as
        // system\texture\NullWhite.
        put(materialSamplerName(sampler), systemTexturePath(texture));
    }

    static std::string hex(u32 value)
    {
        char text[16];
        // Eight uppercase hex digits, matching expectations such as 0x27D042A3.
        std::snprintf(text, sizeof text, "0x%08X", value);
        return text;
    }
    static std::string real(f32 value)
    {
        char text[32];
        // %g keeps six significant digits, which is why expectations read 0.177778 or 7.8125e-05.
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    static std::string textureText(rTexture* texture) { return "texture " + std::to_string(reinterpret_cast<uintptr_t>(texture)); }

    // names keeps every call in order, repeats included, while values keeps only the last value
    // for each name. A sink reused across several apply calls keeps growing names.
    void put(const std::string& name, const std::string& value)
    {
        names.push_back(name);
        values[name] = value;
    }
    // Looking up a name that was never handed over inserts and returns an empty string.
    const std::string& operator[](const std::string& name) { return values[name]; }

    bool fog = false;
    // The parallax expectations assume these defaults.
    f32 viewWidth = 1280, viewHeight = 720;
    // Distinct channels let the tests see which halves a material zeroes.
    RkVec4 selector{1, 2, 3, 4};
    std::vector<std::string> names;
    std::map<std::string, std::string> values;
};

// One technique with switches of 7 (skinning), 2 and 3 values.
class FakeTechniques : public MaterialTechniques {
public:
    // Returns the existing slot, or appends the name and returns the next slot, so it never
    // returns -1. tLwMaterialStandard starts as slot 0.
    s32 findTechnique(const char* name) override
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return s32(i);
        names.push_back(name);
        return s32(names.size() - 1);
    }
    const char* techniqueName(s32 slot) const override
    {
        // Negative or unknown slots get "", as the interface asks.
        return slot >= 0 && size_t(slot) < names.size() ? names[size_t(slot)].c_str() : "";
    }
    // Only slot 0 has switches, so any other technique reports none.
    u32 switchCount(s32 slot) const override { return slot == 0 ? 3 : 0; }
    // Value counts of 7, 2 and 3 give strides of 1, 7 and 14.
    u32 switchValueCount(s32, u32 index) const override { return index < 3 ? kValues[index].size() : 0; }
    const char* switchValueName(s32, u32 index, u32 value) const override
    {
        return index < 3 && value < kValues[index].size() ? kValues[index][value] : nullptr;
    }

    std::vector<std::string> names = {"tLwMaterialStandard"};
    const std::vector<const char*> kValues[3] = {
        {"RIGID", "SKIN1", "SKIN2", "SKIN3", "SKIN4", "SKIN8", "SKIN16"}, {"LIT", "UNLIT"}, {"NEAR", "MID", "FAR"}};
};

// Covers each type with different blend, depth-write and alpha-reference inputs. Opaque ignores
// blend and reference, and overlay and hidden never write depth.
TEST(MaterialState, WordsFollowTypeBlendDepthWritesAndAlphaReference)
{
    struct Case {
        u8 type, blend;
        bool zWrite;
        u8 alphaRef;
        u32 drawState, blendWord;
    } cases[] = {
        {MATERIAL_OPAQUE, 0, false, 0, 0x27D042A1, 0x01220122},
        {MATERIAL_OPAQUE, 1, true, 200, 0x27D042A3, 0x01220122}, // blend and reference do not count
        {MATERIAL_CUTOUT, 0, true, 128, 0x27D002A1 | 2 | 128 << 11, 0x01220122},
        {MATERIAL_CUTOUT, 2, false, 255, 0x27D002A1 | 255 << 11, 0x01220122},
        {MATERIAL_OVERLAY, 0, true, 64, 0x27D042A1, 0x01210625}, // never writes depth
        {MATERIAL_OVERLAY, 1, false, 0, 0x27D042A1, 0x02220222},
        {MATERIAL_OVERLAY, 2, false, 0, 0x27D042A1, 0x02620262},
        {MATERIAL_BLENDED, 0, true, 8, 0x27D002A1 | 2 | 8 << 11, 0x01210625},
        {MATERIAL_BLENDED, 1, false, 0, 0x27D002A1, 0x02220222},
        {MATERIAL_BLENDED, 7, false, 0, 0x27D002A1, 0x01210625}, // any other blend is alpha blending
        {MATERIAL_HIDDEN, 2, true, 0, 0x27D042A1, 0x02620262},
    };
    for (const Case& c : cases) {
        cMaterial material;
        material.setType(c.type);
        material.setBlend(c.blend);
        material.setZWrite(c.zWrite);
        material.setAlphaRef(c.alphaRef);
        EXPECT_EQ(material.stateWords().drawState, c.drawState) << int(c.type) << "/" << int(c.blend);
        EXPECT_EQ(material.stateWords().blend, c.blendWord) << int(c.type) << "/" << int(c.blend);
    }
}

// By the expected value, type fills bits 0 to 7, alpha reference 8 to 15, id 16 to 23, blend 24 to
// 26, z-through bit 28 and solid priority bits 30 to 31. With zWrite off, nothing else is set.
// Blend 9 keeps 1, which selects the add blend word.
TEST(MaterialState, FieldsOfTheAttributeWordStayInTheirBits)
{
    cMaterial material;
    material.setType(MATERIAL_BLENDED);
    material.setAlphaRef(0x80);
    material.setId(0xAB);
    material.setBlend(9);         // three bits: 1
    material.setSolidPriority(6); // two bits: 2
    material.setZWrite(false);
    material.setZThrough(true);
    EXPECT_EQ(material.attributeWord(), 0x08u | 0x80u << 8 | 0xABu << 16 | 1u << 24 | 1u << 28 | 2u << 30);
    EXPECT_EQ(material.blend(), 1);
    EXPECT_EQ(material.solidPriority(), 2);
    EXPECT_EQ(material.stateWords().blend, 0x02220222u);
}

// fragment5 is the fifth switch's value, and depth is the depth priority passed to sortKey.
struct SortCase {
    const char* what;
    u8 type;
    f32 transparency;
    bool zThrough;
    u8 skin, solidPriority, fragment5;
    u32 pipeline, depth;
    u32 pass, priority;
};

// From these expectations, SOLID is 4, NUKI 5, OVERLAP 7, TRANSPARENT 8 and TRANSPARENT_NZ 10.
// Each case checks the key that sortKey returns and the key setSortKey hands to a sink.
TEST(MaterialState, SortKeysPlaceEachKindInItsPassAndNeverLeaveThePriorityField)
{
    const SortCase cases[] = {
        {"opaque", MATERIAL_OPAQUE, 1, false, 2, 1, 0, 0x1231, 99, 4, 5u << 15 | 1u << 18 | 0x1231},
        {"cut-out", MATERIAL_CUTOUT, 1, false, 0, 3, 0, 0x18004, 99, 5, 7u << 15 | 3u << 18 | 0x0004},
        {"skin beyond the switch", MATERIAL_OPAQUE, 1, false, 200, 0, 0, 0, 0, 4, 200},
        {"blended", MATERIAL_BLENDED, 1, false, 0, 0, 0, 7, 0x4321, 8, 0x4321},
        {"blended far away", MATERIAL_BLENDED, 1, false, 0, 0, 0, 7, 0xFFFFFFFF, 8, 0xFFFFF},
        {"overlay", MATERIAL_OVERLAY, 1, false, 0, 0, 0, 0x1FFE, 0x123, 7, (0x123u << 10 & 0x3FFFF) | 0x3FE},
        {"hidden sorts as overlay", MATERIAL_HIDDEN, 1, false, 0, 0, 0, 7, 1, 7, 1u << 10 | 7},
        {"faded opaque", MATERIAL_OPAQUE, 0.5f, false, 0, 0, 0, 0, 100, 8, 101},
        {"faded cut-out", MATERIAL_CUTOUT, 0.5f, false, 0, 0, 0, 0, 100, 8, 102},
        {"faded at the far end", MATERIAL_BLENDED, 0.99f, false, 0, 0, 0, 0, 0xFFFFF, 8, 0xFFFFF},
        {"faded through, opaque", MATERIAL_OPAQUE, 0.5f, true, 0, 0, 0, 0, 100, 10, 1u << 19 | 101},
        {"faded through, overlay", MATERIAL_OVERLAY, 0.5f, true, 0, 0, 0, 0, 100, 10, 1u << 19 | 102},
        {"faded through, far", MATERIAL_BLENDED, 0.5f, true, 0, 0, 0, 0, 0xFFF00, 10, 1u << 19 | 0x7FF02},
        {"screen blend", MATERIAL_OPAQUE, 1, false, 0, 0, 6, 0, 100, 10, 1u << 19 | 102},
        {"screen blend, far", MATERIAL_OPAQUE, 1, false, 0, 0, 6, 0, 0xFFF00, 10, 1u << 19 | 0x7FF02},
        {"screen blend beats fading", MATERIAL_BLENDED, 0.5f, false, 0, 0, 6, 0, 0xFFFFFFFF, 10, 1u << 19 | 1},
    };
    // Variations are chosen with the skin as their remainder by 7, so setting the skin keeps them.
    for (const SortCase& c : cases) {
        cMaterialStandard material;
        material.setType(c.type);
        material.mTransparency = c.transparency;
        material.setZThrough(c.zThrough);
        material.setPipeline(c.pipeline);
        material.setSkin(c.skin);
        material.setSolidPriority(c.solidPriority);
        material.setFragment(5, c.fragment5);
        // Goes through cMaterialStandard's override, so a fifth switch of 6 reaches the NZ key.
        const MaterialSortKey key = material.sortKey(c.depth);
        EXPECT_EQ(key.pass, c.pass) << c.what;
        EXPECT_EQ(key.priority, c.priority) << c.what << ": " << RecordingSink::hex(key.priority);
        // Guards that no case's priority spills past the 20 priority bits.
        EXPECT_LE(key.priority, kMaterialPriorityMask) << c.what;
        RecordingSink sink;
        material.setSortKey(sink, c.depth);
        EXPECT_EQ(sink["key"], std::to_string(c.pass) + " " + RecordingSink::hex(c.priority)) << c.what;
    }
}

// Without a technique table, the skin tracks the variation by its remainder by 7. 23 gives skin 2,
// setSkin(3) gives 24, and setting switch 0 to 6 gives 27.
TEST(MaterialSwitches, SkinKeepsTheOtherSwitches)
{
    cMaterial material;
    material.setPipeline(23);
    EXPECT_EQ(material.skin(), 2);
    material.setSkin(3);
    EXPECT_EQ(material.pipeline(), 24u);
    material.setFragment(0, 6);
    EXPECT_EQ(material.pipeline(), 27u);
    material.setFragment(4, 5); // without a technique table the other switches are only kept
    EXPECT_EQ(material.fragment(4), 5);
    EXPECT_EQ(material.pipeline(), 27u);
}

TEST(MaterialSwitches, TechniqueTableGivesNamesAndStrides)
{
    FakeTechniques techniques;
    // Installs the table process-wide, and the test removes it again at its end.
    MaterialTechniques::install(&techniques);
    cMaterial material;
    EXPECT_TRUE(material.setTechniqueName("tLwMaterialStandard"));
    EXPECT_EQ(material.technique(), 0);
    EXPECT_STREQ(material.techniqueName(), "tLwMaterialStandard");

    // 38 decodes as skin 3, switch 1 value 1 and switch 2 value 2.
    material.setPipeline(3 + 1 * 7 + 2 * 14);
    EXPECT_EQ(material.skin(), 3);
    EXPECT_EQ(material.fragment(1), 1);
    EXPECT_EQ(material.fragment(2), 2);
    EXPECT_STREQ(material.pipelineValueName(1), "UNLIT");
    // Value names match regardless of case. MID is value 1 of switch 2, so the variation drops by
    // 14 to 24.
    EXPECT_TRUE(material.setPipelineValueName(2, "mid"));
    EXPECT_EQ(material.pipeline(), 3u + 7 + 14);
    // SKIN8 is skin value 5, which raises the variation by 2.
    EXPECT_TRUE(material.setPipelineValueName(0, "SKIN8"));
    EXPECT_EQ(material.pipeline(), 5u + 7 + 14);
    // Fails on an unknown value name, and on a switch index past the technique's three switches.
    EXPECT_FALSE(material.setPipelineValueName(1, "BRIGHT"));
    EXPECT_FALSE(material.setPipelineValueName(3, "NEAR"));
    material.setFragment(1, 0);
    EXPECT_EQ(material.pipeline(), 5u + 14);
    // Switch 5 does not exist, so its value name is "".
    EXPECT_STREQ(material.pipelineValueName(5), "");

    // Published members reach the same switches by name.
    RkPropertyList list;
    material.addProperties(list);
    RkProperty* pipeline = list.findEntry("Pipeline");
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->count(), 3u);
    // p4 picks which switch the Pipeline property reads and writes, and count() is the number of
    // switches.
    pipeline->p4 = 1;
    RkString name;
    ASSERT_TRUE(pipeline->get(name));
    EXPECT_STREQ(name.c_str(), "LIT");
    ASSERT_TRUE(pipeline->set(RkString("unlit")));
    EXPECT_EQ(material.fragment(1), 1);
    RkProperty* technique = list.findEntry("TechniqueName");
    // The new name takes slot 1, which the fake table gives no switches.
    ASSERT_TRUE(technique->set(RkString("tLwMaterialFur")));
    EXPECT_EQ(material.technique(), 1);
    EXPECT_EQ(pipeline->count(), 0u); // the table describes no switches for it
    MaterialTechniques::install(nullptr);
    // With no table installed, a technique cannot be set by name.
    EXPECT_FALSE(material.setTechniqueName("tLwMaterialStandard"));
}

TEST(MaterialProperties, PublishedStateMembersRecomputeTheWords)
{
    cMaterial material;
    RkPropertyList list;
    material.addProperties(list);
    // Each set through the published members recomputes the state words: a cut-out with reference
    // 100 and no depth write yields the cut-out word with 100 << 11.
    ASSERT_TRUE(list.findEntry("Type")->set(u8(MATERIAL_CUTOUT)));
    ASSERT_TRUE(list.findEntry("mAlphaRef")->set(u8(100)));
    ASSERT_TRUE(list.findEntry("ZWrite")->set(false));
    EXPECT_EQ(material.stateWords().drawState, 0x27D002A1u | 100u << 11);
    ASSERT_TRUE(list.findEntry("Skin")->set(u8(4)));
    EXPECT_EQ(material.pipeline(), 4u);
    RkProperty* fragment = list.findEntry("Fragment");
    // Switch 0 is the skin, so it reads back the 4 set through Skin.
    fragment->p4 = 0;
    u8 value = 0;
    ASSERT_TRUE(fragment->get(value));
    EXPECT_EQ(value, 4);
}

class MaterialApplyTest : public NullTextureTest {
protected:
    // A texture whose range the material passes on.
    rTexture* texture(f32 r, f32 g, f32 b, f32 a, u8 kind = tex::KIND_2D)
    {
        // A 4 by 4 image whose range is written into the file, so the loaded texture's range()
        // reports it.
        TextureImage image = patterned(kind, RdFormat::A8R8G8B8, 4, 4, 1, 1);
        const f32 range[4] = {r, g, b, a};
        std::copy(range, range + 4, image.range);
        textures.push_back(std::make_unique<rTexture>());
        EXPECT_TRUE(load(*textures.back(), written(image)));
        return textures.back().get();
    }

    void TearDown() override
    {
        // The fixture's textures are destroyed before the base fixture's teardown runs.
        textures.clear();
        NullTextureTest::TearDown();
    }

    std::vector<std::unique_ptr<rTexture>> textures;
};

TEST_F(MaterialApplyTest, BaseMaterialHandsOverItsStatesAndFactors)
{
    cMaterial material;
    material.setTechnique(5);
    material.setPipeline(12);
    material.mBaseMapFactor = {0.5f, 0.25f, 1, 0.8f};
    material.mDiffuseFactor[1] = 0.5f;
    material.mSpecularFactor = 2;
    RecordingSink sink;
    material.apply(sink);
    // Pins the exact order of the base material's hand-over as recorded by the sink.
    const std::vector<std::string> order = {
        "technique", "draw", "gLwAlphaClip", "blend", "gLwBlendFactor", "gLwBaseMapScale", "LwSamplerAlbedoMap",
        "gLwDiffuseFactor", "gLwSpecularFactor"};
    EXPECT_EQ(sink.names, order);
    EXPECT_EQ(sink["technique"], "5 12");
    // Defaults give the opaque draw word with depth write.
    EXPECT_EQ(sink["draw"], "0x27D042A3");
    EXPECT_EQ(sink["blend"], "0x01220122");
    EXPECT_EQ(sink["gLwAlphaClip"], "0");
    EXPECT_EQ(sink["gLwBlendFactor"], "0.8");
    EXPECT_EQ(sink["gLwBaseMapScale"], "1 1 1 1");
    EXPECT_EQ(sink["LwSamplerAlbedoMap"], "system\\texture\\NullWhite");
    EXPECT_EQ(sink["gLwDiffuseFactor"], "1 0.5 1 1");
    EXPECT_EQ(sink["gLwSpecularFactor"], "2");

    rTexture* base = texture(2, 4, 0.5f, 0.75f);
    material.setBaseMap(base);
    material.setType(MATERIAL_CUTOUT);
    material.setAlphaRef(128);
    material.mTransparency = 0.5f;
    // The same sink is reused, so only the values it overwrites change.
    material.apply(sink);
    EXPECT_EQ(sink["gLwAlphaClip"], "0.5");
    EXPECT_EQ(sink["blend"], "0x01210625"); // faded geometry blends whatever its type
    EXPECT_EQ(sink["gLwBlendFactor"], "0.4");
    // Traced from the inputs: 0.5 × 2, 0.25 × 4 and 1 × 0.5 give 1 1 0.5, and w is the range's
    // 0.75.
    EXPECT_EQ(sink["gLwBaseMapScale"], "1 1 0.5 0.75");
    EXPECT_EQ(sink["LwSamplerAlbedoMap"], RecordingSink::textureText(base));
    // Drops the material's reference before the fixture destroys the texture.
    material.setBaseMap(nullptr);
}

TEST_F(MaterialApplyTest, MissingMapsTakeTheirSystemTextures)
{
    struct Case {
        cMaterialStandard::Map map;
        const char* sampler;
        const char* fallback;
    } cases[] = {
        {cMaterialStandard::NormalMap, "LwSamplerNormalMap", "system\\texture\\NullNormal_NM"},
        {cMaterialStandard::MaskMap, "LwSamplerMaskMap", "system\\texture\\NullWhite"},
        {cMaterialStandard::DetailMap, "LwSamplerDetailMap", "system\\texture\\NullNormal_NM"},
        {cMaterialStandard::GlossMap, "LwSamplerGlossMap", "system\\texture\\NullWhite"},
        {cMaterialStandard::EnvMap, "LwSamplerEnvironmentMap", "system\\texture\\DefaultCube_CM"},
        {cMaterialStandard::LightMap, "LwSamplerLightMap", "system\\texture\\NullWhite"},
        {cMaterialStandard::ShadowMap, "LwSamplerShadowMap", "system\\texture\\NullWhite"},
        {cMaterialStandard::LightBlendMap, "LwSamplerLightBlendMap", "system\\texture\\NullWhite"},
        {cMaterialStandard::OcclusionMap, "LwSamplerAmbientOccMap", "system\\texture\\NullWhite"},
    };
    // One texture shared by every case. Each case clears its slot again so the texture is not left
    // referenced.
    rTexture* map = texture(1, 1, 1, 1);
    for (const Case& c : cases) {
        cMaterialStandard material;
        RecordingSink sink;
        material.apply(sink);
        EXPECT_EQ(sink[c.sampler], c.fallback);
        material.setMap(c.map, map);
        material.apply(sink);
        EXPECT_EQ(sink[c.sampler], RecordingSink::textureText(map)) << c.sampler;
        material.setMap(c.map, nullptr);
    }
    // Maps the shaders do not sample are kept but never bound.
    cMaterialStandard material;
    material.setMap(cMaterialStandard::HeightMap, map);
    material.setMap(cMaterialStandard::AdditionalMap, map);
    RecordingSink sink;
    material.apply(sink);
    // No sampler may have received the unsampled maps' texture.
    for (const auto& [name, value] : sink.values)
        EXPECT_NE(value, RecordingSink::textureText(map)) << name;
    material.setMap(cMaterialStandard::HeightMap, nullptr);
    material.setMap(cMaterialStandard::AdditionalMap, nullptr);
}

TEST_F(MaterialApplyTest, StandardMaterialHandsOverFactorsFogAndLighting)
{
    cMaterialStandard material;
    material.mUVOffset[1] = {0.5f, 0.25f, 0, 0};
    material.mNormalMapFlip = true;
    material.mSpecularPow = 32;
    material.mEnvMapBias = 3;
    material.mBaseBlendFactor = 0.75f;
    material.mDiffuseFactor[0] = 0.5f;
    material.mLightMapFactor[2] = 2;
    material.mLightMapBlendRate = 0.3f;
    RecordingSink sink;
    sink.fog = true;
    material.apply(sink);
    EXPECT_EQ(sink["gLwUVOffset1"], "0.5 0.25 0 0");
    EXPECT_EQ(sink["gLwNormalMapFlip"], "on");
    EXPECT_EQ(sink["gLwSpecularPow"], "32");
    EXPECT_EQ(sink["gLwEnvMapBias"], "3");
    EXPECT_EQ(sink["gLwBaseBlendFactor"], "0.75");
    EXPECT_EQ(sink["gLwFogEnable"], "on");
    // No light map: 0.5 × 1 × 1, 1 × 1 × 1 and 1 × 2 × 1, with w from the range of ones.
    EXPECT_EQ(sink["gLwLightMapScale"], "0.5 1 2 1");
    EXPECT_EQ(sink["gLwLightBlendScale"], "0.5 1 2 0"); // no light map: no blending
    EXPECT_EQ(sink["gLwOverlapDepthBias"], "0");
    EXPECT_EQ(sink["gLwLightMaskSelector"], "0 0 3 4");

    // A range of 2, 1, 0.5 and 0.25 cancels the factors: 0.5 × 2, 1 × 1 and 2 × 0.5 all give 1.
    material.setMap(cMaterialStandard::LightMap, texture(2, 1, 0.5f, 0.25f));
    material.mFog = false;
    material.setType(MATERIAL_OVERLAY);
    material.apply(sink);
    EXPECT_EQ(sink["gLwFogEnable"], "off");
    EXPECT_EQ(sink["gLwLightMapScale"], "1 1 1 0.25");
    EXPECT_EQ(sink["gLwLightBlendScale"], "1 1 1 0.3");
    EXPECT_EQ(sink["gLwOverlapDepthBias"], RecordingSink::real(65537.0f / 4294967296.0f));

    struct Selector {
        u8 type;
        f32 transparency;
        const char* expected;
    } selectors[] = {
        {MATERIAL_OPAQUE, 1, "0 0 3 4"}, {MATERIAL_OVERLAY, 1, "0 0 3 4"}, {MATERIAL_CUTOUT, 1, "1 2 0 0"},
        {MATERIAL_BLENDED, 1, "1 2 0 0"}, {MATERIAL_OPAQUE, 0.5f, "1 2 3 4"},
    };
    // Reuses the material with its light map; only the selector is checked for each type and fade.
    for (const Selector& s : selectors) {
        material.setType(s.type);
        material.mTransparency = s.transparency;
        material.apply(sink);
        EXPECT_EQ(sink["gLwLightMaskSelector"], s.expected) << int(s.type) << " " << s.transparency;
    }
    material.setMap(cMaterialStandard::LightMap, nullptr);
}

TEST_F(MaterialApplyTest, ParallaxFollowsTheScreenForItsSwitches)
{
    struct Case {
        u8 fragment3, fragment5;
        const char* parallax;
        const char* blend;
    } cases[] = {
        {0, 0, "3 72 5 6", "0x01220122"},
        {2, 0, "0.177778 0.1 5 6", "0x01220122"}, // 72 / 720 of the height, scaled by 1280 / 720 across
        {0, 6, "0.00234375 0.05625 5 6", "0x01210625"},
        {2, 6, "0.000138889 7.8125e-05 5 6", "0x01210625"},
    };
    for (const Case& c : cases) {
        cMaterialStandard material;
        material.mParallaxFactor = {3, 72, 5, 6};
        material.setFragment(3, c.fragment3);
        material.setFragment(5, c.fragment5);
        RecordingSink sink;
        sink.viewWidth = 1280;
        sink.viewHeight = 720;
        material.apply(sink);
        // With fragment5 6, 3 / 1280 = 0.00234375 and 72 / 1280 = 0.05625.
        EXPECT_EQ(sink["gLwParallaxFactor"], c.parallax) << int(c.fragment3) << " " << int(c.fragment5);
        EXPECT_EQ(sink["blend"], c.blend);
    }
    // An empty viewport leaves the factor finite.
    cMaterialStandard material;
    material.mParallaxFactor = {3, 72, 5, 6};
    material.setFragment(3, 2);
    material.setFragment(5, 6);
    RecordingSink sink;
    sink.viewWidth = sink.viewHeight = 0;
    material.apply(sink);
    // Height 0 makes the aspect 1 and width 0 skips the division, so x and y are both 72 / 720.
    EXPECT_EQ(sink["gLwParallaxFactor"], "0.1 0.1 5 6");
}

TEST(MaterialReferences, CopiesHoldTheirOwnTextureReferences)
{
    TestTempFolder root;
    std::filesystem::create_directories(root / "nativePC");
    // A resource system over the temporary folder, with its nativePC folder created first.
    sResource system(root.path().c_str());
    auto* base = new rTexture;
    auto* normal = new rTexture;
    auto* material = new cMaterialStandard;
    material->setBaseMap(base);
    material->setMap(cMaterialStandard::NormalMap, normal);
    // The texture's own reference plus the material's make 2.
    EXPECT_EQ(base->refCount(), 2);
    cMaterial* copy = material->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isKindOf<cMaterialStandard>());
    EXPECT_EQ(static_cast<cMaterialStandard*>(copy)->map(cMaterialStandard::NormalMap), normal);
    // The clone adds one more reference to each map.
    EXPECT_EQ(base->refCount(), 3);
    EXPECT_EQ(normal->refCount(), 3);
    copy->release();
    material->addRef();
    material->release();
    // addRef and release on the material leave it with its single reference.
    EXPECT_EQ(material->refCount(), 1);
    material->setBaseMap(base); // the same texture again keeps one reference
    EXPECT_EQ(base->refCount(), 2);
    // Releasing the material drops its references, leaving each texture with only its own.
    material->release();
    EXPECT_EQ(base->refCount(), 1);
    EXPECT_EQ(normal->refCount(), 1);
    // The last references go back through the resource system.
    system.release(base);
    system.release(normal);
}

} // namespace
