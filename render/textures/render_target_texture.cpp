/*
 * Describes a render target in a header-only RTX file and makes the matching device texture.
 * load() reads and checks the header into a Desc. describe() checks a Desc without making
 * anything, and make() describes and then creates. makeDeviceTexture() works out the actual size
 * from the description, the detail skip and the host's current render size, then creates the
 * texture through the host's device. restore() repeats that creation from the kept description
 * after lose() or a change of render size, and save() writes the description back as a header.
 */
#include "render/textures/render_target_texture.h"

#include <algorithm>
#include <cstdio>

#include "foundation/property.h"
#include "foundation/stream.h"
#include "render/textures/texture_host.h"

RK_REGISTER_CLASS(rRenderTargetTexture, rTexture)

namespace {

// The header is all there is; anything after it is read and ignored.
constexpr u64 kMaxFileSize = 64u << 10;

tex::Header headerOf(const rRenderTargetTexture::Desc& d)
{
    tex::Header h;
    h.magic = tex::kRenderTargetMagic;
    // A fixed 2D target one texel high is written as 1D.
    h.kind = d.kind == tex::KIND_2D && !d.relative && d.height == 1 ? u8(tex::KIND_1D) : d.kind;
    h.encode = d.encode;
    h.flags = tex::FLAG_RENDER_TARGET | (d.relative ? tex::FLAG_RELATIVE : 0);
    // The byte and 16-bit header fields are clamped here; describe() has already rejected larger
    // values.
    h.levels = u8(std::min(d.levels, 255u));
    // The face count follows the kind, so a cube writes 6 faces.
    h.faces = u8(tex::faceCount(d.kind));
    h.width = u16(std::min(d.width, 0xFFFFu));
    h.height = u16(std::min(d.height, 0xFFFFu));
    h.depth = 1;
    h.format = u32(d.format);
    std::copy(std::begin(d.range), std::end(d.range), h.range);
    return h;
}

} // namespace

rRenderTargetTexture::Size rRenderTargetTexture::targetSize(const Desc& d, u32 skip, u32 renderWidth, u32 renderHeight)
{
    // Keeps each side between 1 and 0xFFFF.
    auto atLeastOne = [](u64 value) { return u32(std::clamp<u64>(value, 1, 0xFFFF)); };
    Size out;
    if (d.relative) {
        // Ratios are in 1/4096 units: 1024 of a 1280 width gives 1024 x 1280 / 4096 = 320.
        out.width = atLeastOne(u64(d.width) * renderWidth / tex::kRatioOne);
        out.height = atLeastOne(u64(d.height) * renderHeight / tex::kRatioOne);
        out.levels = d.levels;
    } else {
        out.width = atLeastOne(d.width >> std::min(skip, 31u));
        out.height = atLeastOne(d.height >> std::min(skip, 31u));
        // Skipping levels never leaves fewer than one.
        out.levels = d.levels > skip ? d.levels - skip : 1;
        // Example: 1024 x 1024 with 11 levels at a 1280 x 720 render size halves once to 512 x 512
        // with 10 levels; a 1 x 1 target ends the loop even when the render size is 0.
        while ((out.width > renderWidth || out.height > renderHeight) && (out.width > 1 || out.height > 1)) {
            out.width = std::max(out.width / 2, 1u);
            out.height = std::max(out.height / 2, 1u);
            // A single level stays one level when halved.
            out.levels = std::max(out.levels, 2u) - 1;
        }
    }
    if (d.kind == tex::KIND_1D)
        out.height = 1;
    // Cube faces are square, so the height takes the width.
    if (d.kind == tex::KIND_CUBE)
        out.height = out.width;
    // Caps levels at the full chain of the final size, e.g. a 1 x 1 result keeps one level however
    // many were asked for.
    out.levels = std::clamp(out.levels, 1u, rdFullMipCount(out.width, out.height));
    return out;
}

bool rRenderTargetTexture::load(RkStream& stream)
{
    // Unloading first means a failed load leaves nothing described, so restore() then refuses.
    unload();
    std::vector<u8> file;
    if (!readAll(stream, file, kMaxFileSize))
        return false;
    // The length is checked before the header is read from the buffer.
    if (file.size() < tex::kHeaderSize)
        return fail("not an RTX file: " + std::to_string(file.size()) + " bytes are too short for its header");
    tex::Header h;
    tex::readHeader(file.data(), h);
    if (h.magic != tex::kRenderTargetMagic)
        return fail("not an RTX file");
    if (h.version != tex::kVersion)
        return fail("version " + std::to_string(h.version) + " cannot be read (only " + std::to_string(tex::kVersion) +
                    ")");
    if (std::string why = tex::checkRenderTargetHeader(h); !why.empty())
        return fail(why);
    TextureHost* host = TextureHost::current();
    if (!host || !host->device())
        return fail("there is no graphics device to make it on");

    Desc d;
    d.kind = h.kind;
    d.relative = h.flags & tex::FLAG_RELATIVE;
    d.width = h.width;
    d.height = h.height;
    d.levels = h.levels;
    d.format = RdFormat(h.format);
    d.encode = h.encode;
    std::copy(std::begin(h.range), std::end(h.range), d.range);
    mDesc = d;
    mDescribed = true;
    // Only fixed targets take the detail skip, counted from the full chain of the asked-for size
    // rather than from the stored level count.
    mSkipped = d.relative ? 0 : rdDetailSkip(rdFullMipCount(d.width, d.height), host->textureDetail(), quality());
    if (std::string why = makeDeviceTexture(); !why.empty())
        return fail(why);
    mError.clear();
    return true;
}

bool rRenderTargetTexture::describe(const Desc& desc)
{
    unload();
    // Sizes too big for the header's fields are refused here, before headerOf() would clamp them.
    if (desc.width > 0xFFFF || desc.height > 0xFFFF || desc.levels > 255)
        return fail("a size of " + std::to_string(desc.width) + " x " + std::to_string(desc.height) + " with " +
                    std::to_string(desc.levels) + " levels does not fit the description");
    // Runs the same header check as load(), so any description accepted here loads back.
    if (std::string why = tex::checkRenderTargetHeader(headerOf(desc)); !why.empty())
        return fail(why);
    mDesc = desc;
    mDescribed = true;
    mSkipped = 0;
    mError.clear();
    return true;
}

bool rRenderTargetTexture::make(const Desc& desc)
{
    if (!describe(desc))
        return false;
    if (std::string why = makeDeviceTexture(); !why.empty())
        return fail(why);
    return true;
}

bool rRenderTargetTexture::restore()
{
    if (!mDescribed)
        return false;
    // A failed attempt keeps `mDescribed`, so restore() can simply be called again.
    mError = makeDeviceTexture(); // the description stays for the next try
    if (!mError.empty())
        std::fprintf(stderr, "Render target %s: %s\n", mPath, mError.c_str());
    return mError.empty();
}

std::string rRenderTargetTexture::makeDeviceTexture()
{
    // The render size is read on each call, which is how restore() follows a new render size.
    releaseDeviceTexture();
    TextureHost* host = TextureHost::current();
    if (!host || !host->device())
        return "there is no graphics device to make it on";
    u32 renderWidth, renderHeight;
    host->renderSize(&renderWidth, &renderHeight);
    const Size size = targetSize(mDesc, mSkipped, renderWidth, renderHeight);
    RdTexture* texture = nullptr;
    // Starts as a failure so the creation callback must set a real result.
    RdResult result = RdResult::InvalidCall;
    rdOnTextureDevice(*host, [&](RdDevice& device) {
        // A cube target is made from the width alone.
        result = mDesc.kind == tex::KIND_CUBE ? device.createCubeTexture(size.width, size.levels, RD_USAGE_RENDER_TARGET,
                                                                         mDesc.format, RdPool::Default, &texture)
                                              : device.createTexture(size.width, size.height, size.levels,
                                                                     RD_USAGE_RENDER_TARGET, mDesc.format,
                                                                     RdPool::Default, &texture);
    });
    if (result != RdResult::Ok || !texture) {
        // A result the device cannot name is reported as "an unknown result".
        const char* name = rdResultName(result);
        return "the device could not make a " + std::to_string(size.width) + " x " + std::to_string(size.height) + " " +
               tex::formatName(u32(mDesc.format)) + " render target: " + (name ? name : "an unknown result");
    }
    // Hands the texture to the base class together with the kind, encode and range it reports.
    adopt(texture, mDesc.kind, mDesc.encode, mDesc.range);
    return {};
}

bool rRenderTargetTexture::save(RkStream& stream)
{
    if (!mDescribed)
        return false;
    u8 bytes[tex::kHeaderSize];
    // The header holds the asked-for size, so a saved relative target stays relative.
    tex::writeHeader(headerOf(mDesc), bytes);
    return stream.write(bytes, sizeof bytes) == sizeof bytes;
}

void rRenderTargetTexture::unload()
{
    rTexture::unload();
    // After unload the target can no longer be saved or restored.
    mDescribed = false;
}

void rRenderTargetTexture::addProperties(RkPropertyList& list)
{
    rTexture::addProperties(list);
    list.addGroup("Render Target");
    // Shown read-only and not saved, since save() writes the description itself.
    list.add("mRelative", RK_PT_BOOL, &mDesc.relative, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mRequestWidth", RK_PT_U32, &mDesc.width, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mRequestHeight", RK_PT_U32, &mDesc.height, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addGroupEnd();
}
