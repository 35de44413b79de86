#pragma once
// What the adapter can do, as the render system's settings need it: which HDR and MSAA modes
// can be offered, and the capability view of the tools.
#include <string>

#include "render/device/device.h"

struct RenderCaps {
    std::string deviceName;
    u64 videoMemory = 0;
    u32 vsVersion = 0, psVersion = 0; // major in the high byte
    bool pureDevice = false;
    bool gammaCorrect = false;        // full-screen gamma ramps
    bool texturePow2 = false;
    bool hdrBlending = false;         // A16B16G16R16F blends
    bool hdrFiltering = false;        // and filters
    // Bit n: 2^n samples (n = 1..4) work with D24S8 and the format.
    u32 ldrMsaa = 0, mdrMsaa = 0, hdrMsaa = 0;
    // Bits 0-3: (4 samples, quality 2), (8, 0), (4, 4), (8, 2) have enough quality levels.
    u32 ldrCsaa = 0, mdrCsaa = 0, hdrCsaa = 0;
    // 2: A16B16G16R16F, 4: R32F, 8: A32B32G32R32F readable in vertex shaders.
    u32 vertexTextureFetch = 0;
    // 1: A8R8G8B8 render targets, 2: A16B16G16R16F render targets, 4: A2B10G10R10 render
    // targets that blend.
    u32 renderTargetFormats = 0;
};

RenderCaps renderProbeCaps(const RdDriver& driver);

// HDR modes: 0 LOW (A8R8G8B8), 1 MEDIUM (A2B10G10R10), 3 HIGH (A16B16G16R16F); 2 and 4 are
// kept for their formats (none, A32B32G32R32F) but never offered.
enum : u32 { RENDER_HDR_LOW = 0, RENDER_HDR_MEDIUM = 1, RENDER_HDR_HIGH = 3 };
RdFormat renderHdrFormat(u32 hdrMode);
// The availability mask of the "HDR" item: bit v set when mode v may be chosen.
u32 renderHdrAvailable(const RenderCaps& caps);

// MSAA modes and their sample count and quality (NONE and DF2X draw without multisampling).
enum : u32 {
    RENDER_MSAA_NONE = 0, RENDER_MSAA_2X = 1, RENDER_MSAA_4X = 2, RENDER_MSAA_8X = 3, RENDER_MSAA_C8X = 5,
    RENDER_MSAA_C8XQ = 6, RENDER_MSAA_C16X = 7, RENDER_MSAA_C16XQ = 8, RENDER_MSAA_DF2X = 10,
};
void renderMsaaSamples(u32 msaaMode, u32* samples, u32* quality);
bool renderMsaaSupported(const RenderCaps& caps, u32 hdrMode, u32 msaaMode);
// The availability mask of the "MSAA" item under an HDR mode.
u32 renderMsaaAvailable(const RenderCaps& caps, u32 hdrMode);
