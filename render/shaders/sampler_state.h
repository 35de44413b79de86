#pragma once
// A sampler-state record: how a sampler parameter's texture is addressed and filtered, in four
// words with Direct3D 9 numbering (RdTextureAddress, RdTextureFilter):
//   word 0  bits 0-3 AddressU, 4-7 AddressV, 8-11 AddressW, 12-15 MaxMipLevel,
//           20-23 MaxAnisotropy - 1, 24-26 MagFilter, 27-29 MinFilter
//   word 1  bits 0-2 MipFilter, 10-19 MipLodBias (signed, in 1/32 steps)
//   word 2  BorderColor (0xAARRGGBB)
//   word 3  MinMipLevel
#include "render/device/device_types.h"

struct ShaderSamplerState {
    u32 words[4] = {};

    static ShaderSamplerState make(RdTextureAddress address, RdTextureFilter mag, RdTextureFilter min,
                                   RdTextureFilter mip, u32 maxAnisotropy = 1, f32 lodBias = 0.0f,
                                   u32 borderColor = 0);

    u32 addressU() const { return field(0, 0, 4); }
    u32 addressV() const { return field(0, 4, 4); }
    u32 addressW() const { return field(0, 8, 4); }
    u32 maxMipLevel() const { return field(0, 12, 4); }
    u32 maxAnisotropy() const { return field(0, 20, 4) + 1; }
    u32 magFilter() const { return field(0, 24, 3); }
    u32 minFilter() const { return field(0, 27, 3); }
    u32 mipFilter() const { return field(1, 0, 3); }
    f32 mipLodBias() const;
    u32 borderColor() const { return words[2]; }
    u32 minMipLevel() const { return words[3]; }

    void setAddressU(u32 v) { setField(0, 0, 4, v); }
    void setAddressV(u32 v) { setField(0, 4, 4, v); }
    void setAddressW(u32 v) { setField(0, 8, 4, v); }
    void setMaxMipLevel(u32 v) { setField(0, 12, 4, v); }
    // 1 to 16.
    void setMaxAnisotropy(u32 v) { setField(0, 20, 4, (v < 1 ? 1 : v > 16 ? 16 : v) - 1); }
    void setMagFilter(u32 v) { setField(0, 24, 3, v); }
    void setMinFilter(u32 v) { setField(0, 27, 3, v); }
    void setMipFilter(u32 v) { setField(1, 0, 3, v); }
    // Rounded to 1/32 and held within the 10-bit range.
    void setMipLodBias(f32 bias);
    void setBorderColor(u32 v) { words[2] = v; }
    void setMinMipLevel(u32 v) { words[3] = v; }

    // The device value of every sampler state (MinMipLevel has none); a field outside the
    // device's range gives that state's default, so a bad record never reaches the device.
    void deviceValues(u32 (&values)[u32(RdSamplerState::Count)]) const;
    u32 deviceValue(RdSamplerState state) const;

    bool operator==(const ShaderSamplerState&) const = default;

private:
    u32 field(u32 word, u32 shift, u32 bits) const { return (words[word] >> shift) & ((1u << bits) - 1); }
    void setField(u32 word, u32 shift, u32 bits, u32 value)
    {
        const u32 mask = ((1u << bits) - 1) << shift;
        words[word] = (words[word] & ~mask) | ((value << shift) & mask);
    }
};
