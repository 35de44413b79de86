// Feeds arbitrary bytes to the texture loaders on the null device with the OpenGL device's size
// limits (llvmpipe's: 16384 for 2D and cube textures, 2048 for volumes), so that sizes the OpenGL
// device would take are reached: a file must load or fail cleanly, and a texture that loads must
// be what its header describes.
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "render/null/null_device.h"
#include "render/textures/render_target_texture.h"
#include "render/textures/runtime_texture.h"
#include "render/textures/texture_host.h"

namespace {

RdNullConfig openGlLimits()
{
    RdNullConfig config;
    config.caps.maxTextureSize = 16384;
    config.caps.maxVolumeExtent = 2048;
    return config;
}

RdDevice* makeDevice()
{
    static RdNullDriver driver(openGlLimits());
    RdPresentParams params;
    params.backBufferWidth = params.backBufferHeight = 16;
    RdDevice* device = nullptr;
    if (driver.createDevice(params, &device) != RdResult::Ok)
        std::abort();
    return device;
}

// Checks a loaded texture against its device texture; a mismatch is a fault worth stopping for.
void check(const rTexture& texture)
{
    const RdTexture* made = texture.deviceTexture();
    if (!made || made->levelCount() != texture.levelCount() || made->width() != texture.width() ||
        made->height() != texture.height() || texture.levelCount() == 0 || texture.levelCount() > tex::kMaxLevels)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A small render size keeps relative render targets small.
    static FixedTextureHost host(makeDevice(), 0, 64, 48);
    TextureHost::install(&host);
    host.setTextureDetail(size % 3); // every detail choice, by the input

    rTexture texture;
    RkMemoryStream image(data, size);
    if (texture.load(image))
        check(texture);
    rRenderTargetTexture target;
    RkMemoryStream description(data, size);
    if (target.load(description)) {
        check(target);
        if (target.width() > 64 * 16 || target.height() > 64 * 16) // ratios reach 16 (a cube's by its width)
            std::abort();
    }
    r2Texture runtime;
    RkMemoryStream ignored(data, size);
    if (!runtime.load(ignored))
        std::abort();
    return 0;
}
