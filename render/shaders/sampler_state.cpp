#include "render/shaders/sampler_state.h"

#include <bit>
#include <cmath>

ShaderSamplerState ShaderSamplerState::make(RdTextureAddress address, RdTextureFilter mag, RdTextureFilter min,
                                            RdTextureFilter mip)
{
    ShaderSamplerState s;
    s.setAddressU(u32(address));
    s.setAddressV(u32(address));
    s.setAddressW(u32(address));
    s.setMaxAnisotropy(1);
    s.setMagFilter(u32(mag));
    s.setMinFilter(u32(min));
    s.setMipFilter(u32(mip));
    return s;
}

f32 ShaderSamplerState::mipLodBias() const
{
    s32 steps = s32(field(1, 10, 10));
    if (steps >= 512)
        steps -= 1024;
    return f32(steps) / 32.0f;
}

void ShaderSamplerState::setMipLodBias(f32 bias)
{
    f32 steps = std::isfinite(bias) ? std::round(bias * 32.0f) : 0.0f;
    steps = steps < -512.0f ? -512.0f : steps > 511.0f ? 511.0f : steps;
    setField(1, 10, 10, u32(s32(steps)) & 0x3FF);
}

u32 ShaderSamplerState::deviceValue(RdSamplerState state) const
{
    switch (state) {
    case RdSamplerState::AddressU: return addressU();
    case RdSamplerState::AddressV: return addressV();
    case RdSamplerState::AddressW: return addressW();
    case RdSamplerState::BorderColor: return borderColor();
    case RdSamplerState::MagFilter: return magFilter();
    case RdSamplerState::MinFilter: return minFilter();
    case RdSamplerState::MipFilter: return mipFilter();
    case RdSamplerState::MipLodBias: return std::bit_cast<u32>(mipLodBias());
    case RdSamplerState::MaxMipLevel: return maxMipLevel();
    case RdSamplerState::MaxAnisotropy: return maxAnisotropy();
    default: return rdDefaultSamplerState(state);
    }
}
