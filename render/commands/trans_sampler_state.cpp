/*
 * Packs sampler settings into the four-word record and unpacks a record into one device value per
 * sampler state. transMakeSamplerState writes one address mode into U, V and W. It stores the
 * anisotropy less one and the LOD bias as a 10-bit two's-complement count of 1/32 steps.
 * transSamplerValues reverses each field and replaces address and filter fields outside the
 * device's range with that state's default.
 */
#include "render/commands/trans_sampler_state.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Takes `bits` bits starting at bit `shift`; for example field(w, 24, 3) gives bits 24-26. The
// mask needs `bits` below 32, and every caller here uses at most 10.
u32 field(u32 word, u32 shift, u32 bits) { return word >> shift & ((1u << bits) - 1); }

// The range is inclusive at both ends; any value outside it gives the device default for `state`,
// never a clamped value.
u32 checked(u32 value, u32 first, u32 last, RdSamplerState state)
{
    return value >= first && value <= last ? value : rdDefaultSamplerState(state);
}

} // namespace

TransSamplerState transMakeSamplerState(RdTextureAddress address, RdTextureFilter mag, RdTextureFilter min,
                                        RdTextureFilter mip, u32 maxAnisotropy, f32 lodBias, u32 borderColor)
{
    u32 a = u32(address);
    // Clamping to 1-16 and subtracting one lets 16 fit the 4-bit field as 15; a request of 0 is
    // stored as 0, meaning 1.
    u32 anisotropy = std::clamp(maxAnisotropy, 1u, 16u) - 1;
    // The clamp bounds are -512/32 and 511/32, the range of a signed 10-bit count of 1/32 steps;
    // -1.5 becomes -48, masked to 976 (0x3D0).
    s32 bias = s32(std::lround(std::clamp(lodBias, -16.0f, 15.96875f) * 32.0f)) & 0x3FF;
    // Zero-initialised, so the mip level fields (word 0 bits 12-15 and word 3) and the unused bits
    // are 0 in every record made here.
    TransSamplerState record{};
    record.word[0] = a | a << 4 | a << 8 | (anisotropy & 15) << 20 | u32(mag) << 24 | u32(min) << 27;
    record.word[1] = u32(mip) | u32(bias) << 10;
    record.word[2] = borderColor;
    return record;
}

void transSamplerValues(const TransSamplerState& r, u32 (&values)[u32(RdSamplerState::Count)])
{
    u32 address[3] = {field(r.word[0], 0, 4), field(r.word[0], 4, 4), field(r.word[0], 8, 4)};
    for (u32 i = 0; i < 3; ++i)
        values[u32(RdSamplerState::AddressU) + i] = checked(address[i], u32(RdTextureAddress::Wrap),
                                                             u32(RdTextureAddress::MirrorOnce),
                                                             RdSamplerState(u32(RdSamplerState::AddressU) + i));
    // The border colour is passed through as it is, with no range check.
    values[u32(RdSamplerState::BorderColor)] = r.word[2];
    values[u32(RdSamplerState::MagFilter)] = checked(field(r.word[0], 24, 3), u32(RdTextureFilter::Point),
                                                     u32(RdTextureFilter::Anisotropic), RdSamplerState::MagFilter);
    values[u32(RdSamplerState::MinFilter)] = checked(field(r.word[0], 27, 3), u32(RdTextureFilter::Point),
                                                     u32(RdTextureFilter::Anisotropic), RdSamplerState::MinFilter);
    // The mip filter has a narrower range than the magnification and minification filters, None
    // through Linear.
    values[u32(RdSamplerState::MipFilter)] = checked(field(r.word[1], 0, 3), u32(RdTextureFilter::None),
                                                     u32(RdTextureFilter::Linear), RdSamplerState::MipFilter);
    // A signed 10-bit number of 1/32 steps.
    s32 bias = s32(field(r.word[1], 10, 10) << 22) >> 22;
    // Tracing the stored 976: the sign extension above gives -48, and -48 / 32 = -1.5; the device
    // value is the float's bit pattern.
    values[u32(RdSamplerState::MipLodBias)] = std::bit_cast<u32>(f32(bias) / 32.0f);
    // Not range-checked; records made by transMakeSamplerState always give 0 here.
    values[u32(RdSamplerState::MaxMipLevel)] = field(r.word[0], 12, 4);
    // Adding one reverses the encoding, so stored 0-15 become 1-16.
    values[u32(RdSamplerState::MaxAnisotropy)] = field(r.word[0], 20, 4) + 1;
    // The record has no sRGB field, so this state always takes the device default.
    values[u32(RdSamplerState::SrgbTexture)] = rdDefaultSamplerState(RdSamplerState::SrgbTexture);
}
