/*
 * Supplies the starting value of every render and sampler state, maps vertex element usages to
 * shader input locations, gives the byte size of each vertex element type, and builds the identity
 * gamma ramp. Each function is a pure lookup on its argument, so a state or type that is not
 * listed falls through to 0, or to -1 for a location.
 */
#include "render/device/device_types.h"

#include <bit>

// Only the states whose default is not 0 are listed; every other state, such as AlphaTestEnable,
// StencilEnable, DepthBias or ClipPlaneEnable, starts at 0.
u32 rdDefaultRenderState(RdRenderState state)
{
    switch (state) {
    case RdRenderState::ZEnable:
    case RdRenderState::ZWriteEnable:
    case RdRenderState::MultisampleAntialias:
        return 1;
    case RdRenderState::ZFunc:
        return u32(RdCompare::LessEqual);
    case RdRenderState::AlphaFunc:
    case RdRenderState::StencilFunc:
        return u32(RdCompare::Always);
    case RdRenderState::CullMode:
        return u32(RdCull::CounterClockwise);
    case RdRenderState::FillMode:
        return u32(RdFill::Solid);
    case RdRenderState::ColorWriteEnable:
    case RdRenderState::ColorWriteEnable1:
    case RdRenderState::ColorWriteEnable2:
    case RdRenderState::ColorWriteEnable3:
        return RD_COLOR_WRITE_ALL;
    case RdRenderState::PointSize:
        // The state word holds floats by their bits, so point size starts as the bit pattern of
        // 1.0f.
        return std::bit_cast<u32>(1.0f);
    case RdRenderState::SrcBlend:
    case RdRenderState::SrcBlendAlpha:
        return u32(RdBlend::One);
    case RdRenderState::DestBlend:
    case RdRenderState::DestBlendAlpha:
        return u32(RdBlend::Zero);
    case RdRenderState::BlendOp:
    case RdRenderState::BlendOpAlpha:
        return u32(RdBlendOp::Add);
    case RdRenderState::BlendFactor:
    case RdRenderState::StencilMask:
    case RdRenderState::StencilWriteMask:
        return 0xFFFFFFFF;
    case RdRenderState::StencilFail:
    case RdRenderState::StencilZFail:
    case RdRenderState::StencilPass:
        return u32(RdStencilOp::Keep);
    default:
        return 0;
    }
}

// Samplers start wrapping in all three directions with point magnification and minification;
// MipFilter falls to 0, which is RdTextureFilter::None.
u32 rdDefaultSamplerState(RdSamplerState state)
{
    switch (state) {
    case RdSamplerState::AddressU:
    case RdSamplerState::AddressV:
    case RdSamplerState::AddressW:
        return u32(RdTextureAddress::Wrap);
    case RdSamplerState::MagFilter:
    case RdSamplerState::MinFilter:
        return u32(RdTextureFilter::Point);
    case RdSamplerState::MaxAnisotropy:
        return 1;
    default:
        return 0;
    }
}

// Locations run 0..15 without gaps: Position 0-1, BlendWeight 2, BlendIndices 3, Normal 4, Tangent
// 5, Binormal 6, Color 7-8, TexCoord 9-15. For example, TexCoord index 3 gives 12 and TexCoord
// index 7 gives -1.
int rdAttributeLocation(RdDeclUsage usage, u32 usageIndex)
{
    switch (usage) {
    case RdDeclUsage::Position:
        return usageIndex < 2 ? int(usageIndex) : -1;
    case RdDeclUsage::BlendWeight:
        return usageIndex == 0 ? 2 : -1;
    case RdDeclUsage::BlendIndices:
        return usageIndex == 0 ? 3 : -1;
    case RdDeclUsage::Normal:
        return usageIndex == 0 ? 4 : -1;
    case RdDeclUsage::Tangent:
        return usageIndex == 0 ? 5 : -1;
    case RdDeclUsage::Binormal:
        return usageIndex == 0 ? 6 : -1;
    case RdDeclUsage::Color:
        return usageIndex < 2 ? 7 + int(usageIndex) : -1;
    case RdDeclUsage::TexCoord:
        return usageIndex < 7 ? 9 + int(usageIndex) : -1;
    default:
        return -1;
    }
}

u32 rdDeclTypeSize(RdDeclType type)
{
    switch (type) {
    case RdDeclType::Float1:
    case RdDeclType::Color:
    case RdDeclType::UByte4:
    case RdDeclType::UByte4N:
    case RdDeclType::Short2:
    case RdDeclType::Short2N:
    case RdDeclType::UShort2N:
    case RdDeclType::Float16x2:
        return 4;
    case RdDeclType::Float2:
    case RdDeclType::Short4:
    case RdDeclType::Short4N:
    case RdDeclType::UShort4N:
    case RdDeclType::Float16x4:
        return 8;
    case RdDeclType::Float3:
        return 12;
    case RdDeclType::Float4:
        return 16;
    default: // the packed 10-bit types have no exact equivalent here and the content uses none
        return 0;
    }
}

RdGammaRamp rdIdentityGammaRamp()
{
    RdGammaRamp ramp;
    // Multiplying by 257 spreads 0..255 over the whole 16-bit range: entry 0 is 0, entry 128 is
    // 32896 and entry 255 is 65535.
    for (u32 i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = u16(i * 257);
    return ramp;
}
