// The state words, vertex element words, vertex value forms and sampler-state records.
#include <gtest/gtest.h>

#include "foundation/half_float.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "render/commands/trans_buffers.h"
#include "render/shaders/sampler_state.h"
#include "render/commands/trans_technique.h"
#include "render/commands/trans_words.h"

namespace {

// Looks a state up by name rather than by position, so the tests do not depend on output order; a
// missing state records a failure and returns ~0u, which no expectation matches.
u32 stateOf(const TransStateValue* states, u32 count, RdRenderState state)
{
    for (u32 i = 0; i < count; ++i)
        if (states[i].state == state)
            return states[i].value;
    ADD_FAILURE() << "state " << u32(state) << " missing";
    return ~0u;
}

// DS_DEFAULT 0x27D042A3 decodes as bits 0 and 1 set (depth test and write), depth function field
// 4, cull field 2, colour write 15, bits 26 and 29 set for scissor and multisampling, and a zero
// wireframe field.
TEST(TransWords, TheDefaultDrawStateWord)
{
    TransStateValue s[kTransDrawStates];
    transDrawStates(DS_DEFAULT, s);
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::ZEnable), 1u);
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::ZFunc), u32(RdCompare::LessEqual));
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::ZWriteEnable), 1u);
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::AlphaTestEnable), 0u);
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::CullMode), u32(RdCull::Clockwise));
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::ColorWriteEnable), 15u);
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::ScissorTestEnable), 1u);
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::PointSpriteEnable), 0u);
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::MultisampleAntialias), 1u);
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::FillMode), u32(RdFill::Solid));

    // The alpha test's function (greater) and reference (8) are ready in the default word.
    transDrawStates(DS_DEFAULT | DS_ALPHA_TEST, s);
    // The alpha function field (bits 7 to 10) holds 5 and the reference field (bits 11 to 18)
    // holds 8; they show only once the test bit is set, since with it off both read as device
    // defaults.
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::AlphaFunc), u32(RdCompare::Greater));
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::AlphaRef), 8u);

    // Setting bit 30 makes the 2-bit wireframe field 1.
    transDrawStates(DS_DEFAULT | 1u << DS_WIREFRAME_SHIFT, s);
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::FillMode), u32(RdFill::Wireframe));
    // transDepthOnly must clear the colour mask and the alpha test even when the input has both
    // set.
    EXPECT_EQ(transDepthOnly(DS_DEFAULT | DS_ALPHA_TEST) & (DS_COLOR_WRITE_MASK | DS_ALPHA_TEST), 0u);
}

TEST(TransWords, WordsOutsideTheDeviceRangesGiveItsDefaults)
{
    TransStateValue s[kTransDrawStates];
    // Depth test on with function 0, culling 7: nothing the device would refuse.
    transDrawStates(DS_DEPTH_TEST | 7u << DS_CULL_SHIFT, s);
    // Depth function 0 lies below the compare range and cull 7 above the cull range, so both come
    // back as device defaults instead of raw values.
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::ZFunc), rdDefaultRenderState(RdRenderState::ZFunc));
    EXPECT_EQ(stateOf(s, kTransDrawStates, RdRenderState::CullMode), rdDefaultRenderState(RdRenderState::CullMode));
}

TEST(TransWords, BlendWords)
{
    TransStateValue s[kTransBlendStates];
    // BLEND_DEFAULT is 0x01220122: the low byte 0x22 splits into source 2 and operation 1, the
    // next byte 0x01 is the destination, and the alpha half repeats it.
    transBlendStates(BLEND_DEFAULT, s);
    EXPECT_EQ(stateOf(s, kTransBlendStates, RdRenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(stateOf(s, kTransBlendStates, RdRenderState::SrcBlend), u32(RdBlend::One));
    u32 alpha = transBlendWord(RdBlend::SrcAlpha, RdBlendOp::Add, RdBlend::InvSrcAlpha, RdBlend::One,
                               RdBlendOp::RevSubtract, RdBlend::Zero);
    transBlendStates(alpha, s);
    // This word differs from the default, so both enables read 1.
    EXPECT_EQ(stateOf(s, kTransBlendStates, RdRenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(stateOf(s, kTransBlendStates, RdRenderState::SeparateAlphaBlendEnable), 1u);
    EXPECT_EQ(stateOf(s, kTransBlendStates, RdRenderState::SrcBlend), u32(RdBlend::SrcAlpha));
    EXPECT_EQ(stateOf(s, kTransBlendStates, RdRenderState::DestBlend), u32(RdBlend::InvSrcAlpha));
    EXPECT_EQ(stateOf(s, kTransBlendStates, RdRenderState::BlendOpAlpha), u32(RdBlendOp::RevSubtract));
    // Packing one, add, zero twice must give BLEND_DEFAULT exactly, since transBlendStates
    // compares the whole word.
    EXPECT_EQ(transBlendWord(RdBlend::One, RdBlendOp::Add, RdBlend::Zero, RdBlend::One, RdBlendOp::Add, RdBlend::Zero),
              u32(BLEND_DEFAULT));
}

// Each case lists packed element words, whether decoding succeeds and the elements it should give.
// As the cases expect, a 0 word ends the list and later words are ignored, a second-set coordinate
// moves later coordinate indices down by one, and any rejected input leaves the output empty.
TEST(TransWords, CompactVertexElements)
{
    struct Case {
        const char* name;
        std::vector<u32> words;
        bool accepted;
        std::vector<RdVertexElement> expected;
    } cases[] = {
        {"position, normal, colour",
         {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0),
          transVertexElement(0, 12, TRANS_VT_SHORT4N, TRANS_VS_NORMAL, 0),
          transVertexElement(1, 0, TRANS_VT_COLOR, TRANS_VS_COLOR, 0), 0, transVertexElement(0, 0, 1, 0, 0)},
         true,
         {{0, 0, RdDeclType::Float3, RdDeclUsage::Position, 0},
          {0, 12, RdDeclType::Short4N, RdDeclUsage::Normal, 0},
          {1, 0, RdDeclType::Color, RdDeclUsage::Color, 0}}},
        {"texture coordinates after a second-set one move down",
         {transVertexElement(0, 0, TRANS_VT_HALF2, TRANS_VS_TEXCOORD_B, 0),
          transVertexElement(0, 4, TRANS_VT_FLOAT2, TRANS_VS_TEXCOORD, 2)},
         true,
         {{0, 0, RdDeclType::Float16x2, RdDeclUsage::TexCoord, 0},
          {0, 4, RdDeclType::Float2, RdDeclUsage::TexCoord, 1}}},
        {"a coordinate index that would go below zero",
         {transVertexElement(0, 0, TRANS_VT_FLOAT2, TRANS_VS_TEXCOORD_B, 0),
          transVertexElement(0, 8, TRANS_VT_FLOAT2, TRANS_VS_TEXCOORD, 0)},
         false,
         {}},
        {"an unknown type", {transVertexElement(0, 0, 25, TRANS_VS_POSITION, 0)}, false, {}},
        {"an unknown semantic", {transVertexElement(0, 0, TRANS_VT_FLOAT3, 10, 0)}, false, {}},
        {"nothing before the end word", {0}, false, {}},
    };
    // SCOPED_TRACE tags failures with the case name; the ASSERTs stop at the first wrong size,
    // before the loop indexes past the expected list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RdVertexElement> out;
        ASSERT_EQ(transDecodeVertexElements(c.words.data(), u32(c.words.size()), &out), c.accepted);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].stream, c.expected[i].stream);
            EXPECT_EQ(out[i].offset, c.expected[i].offset);
            EXPECT_EQ(out[i].type, c.expected[i].type);
            EXPECT_EQ(out[i].usage, c.expected[i].usage);
            EXPECT_EQ(out[i].usageIndex, c.expected[i].usageIndex);
        }
    }
}

TEST(TransWords, VertexValuesTakeTheFormOfTheirType)
{
    u8 out[16];
    const f32 unit[4] = {-1.0f, 1.0f, 0.0f, 0.5f};
    // The expected bytes fit (v + 1) / 2 * 255 rounded to nearest: 0 gives 127.5, so 128, and 0.5
    // gives 191.25, so 191. The return value is the number of bytes written.
    ASSERT_EQ(transWriteVertexValue(TRANS_VT_UBYTE4N, unit, out), 4u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 128);
    EXPECT_EQ(out[3], 191);
    ASSERT_EQ(transWriteVertexValue(TRANS_VT_SHORT2N, unit, out), 4u);
    s16 shorts[2];
    std::memcpy(shorts, out, 4);
    // Signed normalised shorts map -1 to -32767, not -32768, keeping the range symmetric.
    EXPECT_EQ(shorts[0], -32767);
    EXPECT_EQ(shorts[1], 32767);
    const f32 color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    ASSERT_EQ(transWriteVertexValue(TRANS_VT_COLOR, color, out), 4u);
    u32 argb;
    std::memcpy(&argb, out, 4);
    // Inputs in r, g, b, a order pack as 0xAARRGGBB, with 0.5 of 255 rounding to 0x80.
    EXPECT_EQ(argb, 0xFFFF8000u);
    const f32 three[3] = {1, 2, 3};
    ASSERT_EQ(transWriteVertexValue(TRANS_VT_FLOAT3, three, out), 12u);
    // An unknown type writes nothing and returns 0.
    EXPECT_EQ(transWriteVertexValue(31, three, out), 0u);
}

TEST(TransWords, HalfConversion)
{
    const f32 inf = std::numeric_limits<f32>::infinity();
    // 65504 is the largest finite half; 1e9 overflows to infinity 0x7C00; 2^-24 is the smallest
    // subnormal, and 2^-26, under half of it, rounds to 0; 1 + 2^-11 lies halfway between 0x3C00
    // and 0x3C01 and goes to the even one.
    struct {
        f32 value;
        u16 half;
    } cases[] = {{1.0f, 0x3C00},      {-2.0f, 0xC000},        {65504.0f, 0x7BFF}, {1e9f, 0x7C00},
                 {inf, 0x7C00},       {std::ldexp(1.0f, -24), 0x0001}, {std::ldexp(1.0f, -26), 0x0000},
                 {0.0f, 0x0000},      {1.0009765625f, 0x3C01}, {1.00048828125f, 0x3C00}}; // ties go to even
    for (auto c : cases)
        EXPECT_EQ(rkFloatToHalf(c.value), c.half) << c.value;
    // NaN must stay NaN: exponent bits all set and a nonzero fraction.
    EXPECT_EQ(rkFloatToHalf(std::numeric_limits<f32>::quiet_NaN()) & 0x7C00, 0x7C00);
    EXPECT_NE(rkFloatToHalf(std::numeric_limits<f32>::quiet_NaN()) & 0x03FF, 0);
}

TEST(TransWords, SamplerStateRecords)
{
    u32 values[u32(RdSamplerState::Count)];
    // The arguments, as the checks read them: address mode, magnification, minification and mip
    // filters, anisotropy, LOD bias and border colour; the address mode is checked on U and W.
    ShaderSamplerState record = ShaderSamplerState::make(RdTextureAddress::Clamp, RdTextureFilter::Linear,
                                                         RdTextureFilter::Anisotropic, RdTextureFilter::Linear, 8,
                                                         -1.5f, 0xFF00FF00);
    record.deviceValues(values);
    EXPECT_EQ(values[u32(RdSamplerState::AddressU)], u32(RdTextureAddress::Clamp));
    EXPECT_EQ(values[u32(RdSamplerState::AddressW)], u32(RdTextureAddress::Clamp));
    EXPECT_EQ(values[u32(RdSamplerState::MagFilter)], u32(RdTextureFilter::Linear));
    EXPECT_EQ(values[u32(RdSamplerState::MinFilter)], u32(RdTextureFilter::Anisotropic));
    EXPECT_EQ(values[u32(RdSamplerState::MipFilter)], u32(RdTextureFilter::Linear));
    EXPECT_EQ(values[u32(RdSamplerState::MaxAnisotropy)], 8u);
    // The LOD bias travels as the bit pattern of the float, so it is read back with bit_cast.
    EXPECT_EQ(std::bit_cast<f32>(values[u32(RdSamplerState::MipLodBias)]), -1.5f);
    EXPECT_EQ(values[u32(RdSamplerState::BorderColor)], 0xFF00FF00u);
    // An empty record names no address mode or filter: the device defaults stand in.
    ShaderSamplerState{}.deviceValues(values);
    EXPECT_EQ(values[u32(RdSamplerState::AddressU)], rdDefaultSamplerState(RdSamplerState::AddressU));
    EXPECT_EQ(values[u32(RdSamplerState::MinFilter)], rdDefaultSamplerState(RdSamplerState::MinFilter));
}

TEST(TransWords, BindingCountWords)
{
    // Each count is one less than a power of two (15, 3, 31, 63, 7), filling every bit of its
    // field, so a misplaced or too narrow field would show in the round trip.
    u32 counts[TRANS_BIND_GROUPS] = {15, 15, 3, 31, 63, 7};
    u32 word = 0;
    ASSERT_TRUE(transMakeCountWord(counts, &word));
    for (u32 g = 0; g < TRANS_BIND_GROUPS; ++g)
        EXPECT_EQ(transBindingCount(word, g), counts[g]);
    u32 tooMany[TRANS_BIND_GROUPS] = {0, 0, 4, 0, 0, 0}; // integer vectors have two bits
    // A single count too large for its field makes the whole word fail.
    EXPECT_FALSE(transMakeCountWord(tooMany, &word));
}

} // namespace
