/*
 * Probes the driver once into a RenderCaps record, then answers the settings' questions from that
 * record alone: which HDR modes can be offered and which MSAA modes work under a chosen HDR mode.
 * renderProbeCaps fills the sample masks by asking the driver about each colour format paired with
 * D24S8. renderMsaaSupported picks the LDR, MDR or HDR masks by the HDR mode and tests the bit of
 * the asked mode, and renderMsaaAvailable folds that over every mode into the item's mask.
 * renderMsaaSamples turns a mode into the device's sample count and quality.
 */
#include "render/render_caps.h"

namespace {

// MSAA bits of a colour format: 2^n samples work with it and with D24S8, windowed and full screen.
u32 msaaMask(const RdDriver& driver, RdFormat format)
{
    // Bit n stands for 2^n samples with n from 1 to 4, so only bits 1-4 (2, 4, 8, 16 samples) can
    // be set and bit 0 never is.
    u32 mask = 0;
    for (u32 n = 1; n <= 4; ++n) {
        u32 samples = 1u << n;
        bool works = true;
        // Windowed and full screen must both pass, for the colour format and for D24S8; the &&
        // stops the driver calls for this count after the first failure.
        for (bool windowed : {true, false})
            works = works && driver.checkMultiSample(format, windowed, samples, nullptr) &&
                    driver.checkMultiSample(RdFormat::D24S8, windowed, samples, nullptr);
        if (works)
            mask |= 1u << n;
    }
    return mask;
}

// CSAA bits: each (samples, quality) needs more quality levels than the quality asked for.
u32 csaaMask(const RdDriver& driver, RdFormat format)
{
    // Row i sets bit i, in the order renderMsaaSupported reads them for C8X, C8XQ, C16X and C16XQ,
    // and the same pairs renderMsaaSamples gives modes 5 to 8.
    static const u32 kModes[4][2] = {{4, 2}, {8, 0}, {4, 4}, {8, 2}};
    u32 mask = 0;
    for (u32 i = 0; i < 4; ++i) {
        u32 levels = 0, depthLevels = 0;
        // Quality is an index, so quality 2 needs at least 3 levels; only the windowed case is
        // asked here.
        if (driver.checkMultiSample(format, true, kModes[i][0], &levels) &&
            driver.checkMultiSample(RdFormat::D24S8, true, kModes[i][0], &depthLevels) && levels > kModes[i][1] &&
            depthLevels > kModes[i][1])
            mask |= 1u << i;
    }
    return mask;
}

} // namespace

RenderCaps renderProbeCaps(const RdDriver& driver)
{
    const RdCaps& caps = driver.caps();
    RenderCaps out;
    out.deviceName = driver.adapterIdentifier().description;
    out.videoMemory = caps.textureMemory;
    out.vsVersion = caps.vertexShaderVersion;
    out.psVersion = caps.pixelShaderVersion;
    out.pureDevice = caps.pureDevice;
    out.gammaCorrect = caps.fullScreenGamma;
    out.texturePow2 = caps.texturePow2;
    out.hdrBlending = driver.checkDeviceFormat(RD_USAGE_QUERY_BLENDING, RdResourceType::Texture, RdFormat::A16B16G16R16F);
    out.hdrFiltering = driver.checkDeviceFormat(RD_USAGE_QUERY_FILTER, RdResourceType::Texture, RdFormat::A16B16G16R16F);
    out.ldrMsaa = msaaMask(driver, RdFormat::A8R8G8B8);
    out.mdrMsaa = msaaMask(driver, RdFormat::A2B10G10R10);
    out.hdrMsaa = msaaMask(driver, RdFormat::A16B16G16R16F);
    out.ldrCsaa = csaaMask(driver, RdFormat::A8R8G8B8);
    out.mdrCsaa = csaaMask(driver, RdFormat::A2B10G10R10);
    out.hdrCsaa = csaaMask(driver, RdFormat::A16B16G16R16F);
    // Bits 2, 4 and 8 are the only ones set, so bit 0 of vertexTextureFetch stays clear.
    const struct {
        RdFormat format;
        u32 bit;
    } fetch[] = {{RdFormat::A16B16G16R16F, 2}, {RdFormat::R32F, 4}, {RdFormat::A32B32G32R32F, 8}};
    for (auto f : fetch)
        if (driver.checkDeviceFormat(RD_USAGE_QUERY_VERTEX_TEXTURE, RdResourceType::Texture, f.format))
            out.vertexTextureFetch |= f.bit;
    if (driver.checkDeviceFormat(RD_USAGE_RENDER_TARGET, RdResourceType::Texture, RdFormat::A8R8G8B8))
        out.renderTargetFormats |= 1;
    if (driver.checkDeviceFormat(RD_USAGE_RENDER_TARGET, RdResourceType::Texture, RdFormat::A16B16G16R16F))
        out.renderTargetFormats |= 2;
    // The A2B10G10R10 target must also blend to count, unlike the other two formats.
    if (driver.checkDeviceFormat(RD_USAGE_RENDER_TARGET | RD_USAGE_QUERY_BLENDING, RdResourceType::Texture,
                                 RdFormat::A2B10G10R10))
        out.renderTargetFormats |= 4;
    return out;
}

// Mode 2 maps to no format; mode 0 and any value above 4 fall to A8R8G8B8.
RdFormat renderHdrFormat(u32 hdrMode)
{
    switch (hdrMode) {
    case 1: return RdFormat::A2B10G10R10;
    case 2: return RdFormat::Unknown;
    case 3: return RdFormat::A16B16G16R16F;
    case 4: return RdFormat::A32B32G32R32F;
    default: return RdFormat::A8R8G8B8;
    }
}

// Format bits become mode bits: for example, formats 1 and 2 (A8R8G8B8 and A16B16G16R16F) give
// bits 0 and 3, a mask of 9.
u32 renderHdrAvailable(const RenderCaps& caps)
{
    u32 mask = 0;
    if (caps.renderTargetFormats & 1)
        mask |= 1u << RENDER_HDR_LOW;
    if (caps.renderTargetFormats & 4)
        mask |= 1u << RENDER_HDR_MEDIUM;
    if (caps.renderTargetFormats & 2)
        mask |= 1u << RENDER_HDR_HIGH;
    return mask;
}

// Modes 0, 4, 9, 10 and any value from 11 up give 0 samples and quality 0.
void renderMsaaSamples(u32 mode, u32* samples, u32* quality)
{
    static const u32 kTable[11][2] = {{0, 0}, {2, 0}, {4, 0}, {8, 0}, {0, 0}, {4, 2},
                                      {8, 0}, {4, 4}, {8, 2}, {0, 0}, {0, 0}};
    *samples = mode < 11 ? kTable[mode][0] : 0;
    *quality = mode < 11 ? kTable[mode][1] : 0;
}

bool renderMsaaSupported(const RenderCaps& caps, u32 hdrMode, u32 mode)
{
    // HDR modes 3 and above read the HDR masks, 1 and 2 the MDR masks, 0 the LDR masks.
    u32 msaa = hdrMode >= 3 ? caps.hdrMsaa : hdrMode >= 1 ? caps.mdrMsaa : caps.ldrMsaa;
    u32 csaa = hdrMode >= 3 ? caps.hdrCsaa : hdrMode >= 1 ? caps.mdrCsaa : caps.ldrCsaa;
    // NONE and DF2X are always allowed, while 4, 9 and unknown modes never are.
    switch (mode) {
    case RENDER_MSAA_NONE:
    case RENDER_MSAA_DF2X: return true;
    case RENDER_MSAA_2X: return msaa & (1u << 1);
    case RENDER_MSAA_4X: return msaa & (1u << 2);
    case RENDER_MSAA_8X: return msaa & (1u << 3);
    case RENDER_MSAA_C8X: return csaa & 1;
    case RENDER_MSAA_C8XQ: return csaa & 2;
    case RENDER_MSAA_C16X: return csaa & 4;
    case RENDER_MSAA_C16XQ: return csaa & 8;
    default: return false;
    }
}

u32 renderMsaaAvailable(const RenderCaps& caps, u32 hdrMode)
{
    u32 mask = 0;
    // Example: ldrMsaa with bits 1 and 2 and no CSAA under HDR mode 0 gives bits 0, 1, 2 and 10, a
    // mask of 0x407.
    for (u32 mode = 0; mode <= RENDER_MSAA_DF2X; ++mode)
        if (renderMsaaSupported(caps, hdrMode, mode))
            mask |= 1u << mode;
    return mask;
}
