/*
 * Packs sampler settings into the four record words and turns them into device sampler-state
 * values, putting each state's default in place of any field outside the device's range.
 */
#include "render/shaders/sampler_state.h"

#include <bit>
#include <cmath>

namespace {

// An out-of-range value is not clamped but replaced by the device default for that state.
u32 checked(u32 value, u32 first, u32 last, RdSamplerState state)
{
    return value >= first && value <= last ? value : rdDefaultSamplerState(state);
}

} // namespace

ShaderSamplerState ShaderSamplerState::make(RdTextureAddress address, RdTextureFilter mag, RdTextureFilter min,
                                            RdTextureFilter mip, u32 maxAnisotropy, f32 lodBias, u32 borderColor)
{
    ShaderSamplerState s;
    // One address mode serves U, V and W.
    s.setAddressU(u32(address));
    s.setAddressV(u32(address));
    s.setAddressW(u32(address));
    s.setMaxAnisotropy(maxAnisotropy);
    s.setMagFilter(u32(mag));
    s.setMinFilter(u32(min));
    s.setMipFilter(u32(mip));
    s.setMipLodBias(lodBias);
    s.setBorderColor(borderColor);
    return s;
}

f32 ShaderSamplerState::mipLodBias() const
{
    s32 steps = s32(field(1, 10, 10));
    // The 10-bit field is two's complement: raw 1008 becomes -16 steps, a bias of -0.5.
    if (steps >= 512)
        steps -= 1024;
    return f32(steps) / 32.0f;
}

void ShaderSamplerState::setMipLodBias(f32 bias)
{
    // NaN and infinities store 0; other biases round to the nearest 1/32, so 0.5 becomes 16 steps.
    f32 steps = std::isfinite(bias) ? std::round(bias * 32.0f) : 0.0f;
    // Clamped to the signed 10-bit range: -20 becomes -512 steps and reads back as -16.0.
    steps = steps < -512.0f ? -512.0f : steps > 511.0f ? 511.0f : steps;
    setField(1, 10, 10, u32(s32(steps)) & 0x3FF);
}

void ShaderSamplerState::deviceValues(u32 (&values)[u32(RdSamplerState::Count)]) const
{
    const u32 address[3] = {addressU(), addressV(), addressW()};
    for (u32 i = 0; i < 3; ++i) {
        // Relies on AddressU, AddressV and AddressW being consecutive state numbers.
        const RdSamplerState state = RdSamplerState(u32(RdSamplerState::AddressU) + i);
        values[u32(state)] = checked(address[i], u32(RdTextureAddress::Wrap), u32(RdTextureAddress::MirrorOnce), state);
    }
    values[u32(RdSamplerState::BorderColor)] = borderColor();
    values[u32(RdSamplerState::MagFilter)] = checked(magFilter(), u32(RdTextureFilter::Point),
                                                     u32(RdTextureFilter::Anisotropic), RdSamplerState::MagFilter);
    values[u32(RdSamplerState::MinFilter)] = checked(minFilter(), u32(RdTextureFilter::Point),
                                                     u32(RdTextureFilter::Anisotropic), RdSamplerState::MinFilter);
    values[u32(RdSamplerState::MipFilter)] = checked(mipFilter(), u32(RdTextureFilter::None),
                                                     u32(RdTextureFilter::Linear), RdSamplerState::MipFilter);
    // The device receives the float's bit pattern.
    values[u32(RdSamplerState::MipLodBias)] = std::bit_cast<u32>(mipLodBias());
    // MaxMipLevel and MaxAnisotropy pass unchecked; the anisotropy field can only read 1 to 16.
    values[u32(RdSamplerState::MaxMipLevel)] = maxMipLevel();
    values[u32(RdSamplerState::MaxAnisotropy)] = maxAnisotropy();
    values[u32(RdSamplerState::SrgbTexture)] = rdDefaultSamplerState(RdSamplerState::SrgbTexture);
}

u32 ShaderSamplerState::deviceValue(RdSamplerState state) const
{
    u32 values[u32(RdSamplerState::Count)];
    deviceValues(values);
    // All values are built even for one state; a state number at or past Count gets its default
    // instead of indexing past the array.
    return u32(state) < u32(RdSamplerState::Count) ? values[u32(state)] : rdDefaultSamplerState(state);
}
