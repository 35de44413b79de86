/*
 * Makes an rTexture whose device texture is created at run time rather than from file data.
 * Loading drains the stream and keeps nothing. Saving writes only the 40-byte header under the
 * runtime magic, which writeHeader cuts short after the magic and version. make() drops any
 * earlier device texture, checks the host and the kind, creates the texture inside the device
 * task, then hands it to adopt() the same way a loaded texture is handed over.
 */
#include "render/textures/runtime_texture.h"

#include "foundation/stream.h"
#include "render/textures/texture_host.h"

RK_REGISTER_CLASS(r2Texture, rTexture)

bool r2Texture::load(RkStream& stream)
{
    u8 ignored[4096];
    // Reads in 4096-byte chunks until one comes back short, which marks the end. A stream of
    // exactly 8192 bytes takes three reads, and the last returns zero.
    while (stream.read(ignored, sizeof ignored) == sizeof ignored) {
    }
    return true;
}

bool r2Texture::save(RkStream& stream)
{
    tex::Header h;
    h.magic = tex::kRuntimeMagic;
    u8 bytes[tex::kHeaderSize];
    tex::writeHeader(h, bytes);
    return stream.write(bytes, sizeof bytes) == sizeof bytes;
}

bool r2Texture::make(u8 kind, u32 width, u32 height, u32 depth, u32 levels, RdFormat format, u32 usage, RdPool pool)
{
    // Released first, so a failed make leaves no texture behind; fail() also unloads.
    releaseDeviceTexture();
    TextureHost* host = TextureHost::current();
    if (!host || !host->device())
        return fail("there is no graphics device to make it on");
    if (kind < tex::KIND_1D || kind > tex::KIND_VOLUME)
        return fail("kind " + std::to_string(kind) + " is none of 1D, 2D, cube and volume");
    RdTexture* texture = nullptr;
    RdResult result = RdResult::InvalidCall;
    rdOnTextureDevice(*host, [&](RdDevice& device) {
        switch (kind) {
        case tex::KIND_CUBE: result = device.createCubeTexture(width, levels, usage, format, pool, &texture); break;
        case tex::KIND_VOLUME:
            result = device.createVolumeTexture(width, height, depth, levels, usage, format, pool, &texture);
            break;
        default:
            // A 1D texture is made as a 2D one of height 1, so any height passed with KIND_1D is
            // ignored here.
            result = device.createTexture(width, kind == tex::KIND_1D ? 1 : height, levels, usage, format, pool,
                                          &texture);
            break;
        }
    });
    if (result != RdResult::Ok || !texture) {
        const char* name = rdResultName(result);
        return fail("the device could not make a " + std::to_string(width) + " x " + std::to_string(height) + " " +
                    tex::formatName(u32(format)) + " texture: " + (name ? name : "an unknown result"));
    }
    // Made textures carry no encoding and the neutral range of all ones, the same values unload()
    // sets.
    const f32 range[4] = {1, 1, 1, 1};
    adopt(texture, kind, 0, range);
    mError.clear();
    return true;
}
