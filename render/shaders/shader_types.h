#pragma once
// What the shader system, its files and the recorders share: parameter types, the binding
// groups of a compiled shader, and the value a recorder holds for each parameter.
#include <array>

#include "foundation/types.h"

enum : u32 {
    kShaderMaxParameters = 512,
    kShaderMaxTechniques = 512,
    kShaderMaxSamplerStates = 256,
    kShaderMaxRegisters = 255, // a parameter's register count is one byte
};

enum class ShaderParamType : u8 {
    Sampler = 0,    // a texture plus a sampler-state slot
    Bool = 1,       // one boolean register
    IntVector = 2,  // integer vector registers
    Float = 3,      // one float register (x)
    Float4 = 4,     // float4 x register count (matrices take 3 or 4)
    FloatArray = 5, // at most register count float4 registers, as many as the value holds
    JointBlock = 6, // engine side only: never bound by a shader
    Count
};
const char* rdShaderParamTypeName(ShaderParamType type);

// The order and width of the groups in a shader's binding-count word; bits 25-31 hold the total.
enum class ShaderBindingGroup : u8 { Samplers, Booleans, IntVectors, SingleFloats, FloatArrays, VariableArrays, Count };
struct ShaderBindingGroupField {
    u8 shift, bits;
};
inline constexpr ShaderBindingGroupField kShaderBindingGroupFields[u32(ShaderBindingGroup::Count)] = {
    {0, 4}, {4, 4}, {8, 2}, {10, 5}, {15, 6}, {21, 3}};
inline constexpr u32 kShaderBindingTotalShift = 25;
inline constexpr u32 kShaderMaxBindings = 127;

// The group a binding of `type` over `registers` registers belongs to.
ShaderBindingGroup rdShaderBindingGroup(ShaderParamType type, u32 registers);

// One parameter's value as a recorder holds it. Booleans and floats live in `scalar` (0/1, or
// the float's bits); samplers point at their RdTexture; vectors and arrays point at `count`
// registers of four words. Whoever reads a value never reads more than `count` registers, and the
// data must stay unchanged while a draw that took the value can still be replayed.
struct ShaderValue {
    const void* data = nullptr;
    u32 count = 0;
    u32 scalar = 0;

    bool operator==(const ShaderValue&) const = default;
};

// A value for every parameter slot.
using ShaderValueTable = std::array<ShaderValue, kShaderMaxParameters>;

// The recorder's selector of a technique pass and variation.
struct ShaderSelector {
    static constexpr u32 kPassBits = 8, kVariationBits = 21;
    static constexpr u32 kMaxVariations = 1u << kVariationBits;
    static constexpr u32 kParametersChanged = 1u << 29;

    static constexpr u32 make(u32 pass, u32 variation) { return (pass & 0xFF) | (variation & (kMaxVariations - 1)) << 8; }
    static constexpr u32 pass(u32 selector) { return selector & 0xFF; }
    static constexpr u32 variation(u32 selector) { return (selector >> 8) & (kMaxVariations - 1); }
};
