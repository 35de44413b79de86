/*
 * Loads "TEX" image files into device textures for rTexture. It keeps what shaders need beside the
 * texture: kind, size, encoding, range, texel size and, for cube maps, lighting coefficients.
 * load() reads the whole stream, then runs loadImage as a task on the host's device. There the
 * header is read and checked, every level is shown to lie inside the file, the texture is made
 * with the detail choice's top levels dropped, and the remaining levels are copied in. Every
 * failure goes through fail(), which records the reason, prints it for resources with a path and
 * unloads, so a failed load leaves an empty texture. adopt() is where a device texture becomes
 * this object's, and releaseDeviceTexture() gives it back through the host when one is installed.
 */
#include "render/textures/texture_resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/binary_view.h"
#include "foundation/property.h"
#include "foundation/stream.h"
#include "render/textures/texture_host.h"

RK_REGISTER_CLASS(rTexture, cResource)

namespace {

// The size limit that load() passes to readAll for a whole file: 2^30 bytes.
constexpr u64 kMaxFileSize = u64(1) << 30;


const char* resultText(RdResult result)
{
    const char* name = rdResultName(result);
    return name ? name : "an unknown result";
}

RdResult createTexture(RdDevice& device, const tex::Header& h, u32 skip, RdTexture** out)
{
    // Each dropped level halves width and height, clamped at 1. A 1024 x 512 file with skip 2
    // becomes 256 x 128, and its 11 levels become 9.
    const u32 width = std::max(u32(h.width) >> skip, 1u), height = std::max(u32(h.height) >> skip, 1u);
    const u32 levels = h.levels - skip;
    const u32 usage = RD_USAGE_WRITE_ONLY;
    const RdFormat format = RdFormat(h.format);
    switch (h.kind) {
    // Cube faces are square, so only the width is passed.
    case tex::KIND_CUBE: return device.createCubeTexture(width, levels, usage, format, RdPool::Managed, out);
    case tex::KIND_VOLUME:
        return device.createVolumeTexture(width, height, std::max(u32(h.depth) >> skip, 1u), levels, usage, format,
                                          RdPool::Managed, out);
    // 1D textures take this branch too; checkImageHeader has already held their height at 1.
    default: return device.createTexture(width, height, levels, usage, format, RdPool::Managed, out);
    }
}

// Copies one level from the file into the texture, row by row (the locked pitch may be wider).
RdResult copyLevel(RdTexture& texture, u32 level, RdCubeFace face, const u8* source, const RdLevelLayout& file)
{
    const RdLevelLayout made = texture.levelLayout(level);
    // Only the narrower of the two pitches is copied per row, so padding on the wider side is left
    // untouched.
    const u64 rowBytes = std::min(made.rowPitch, file.rowPitch);
    // Rows and slices are the fewer of the two layouts', so neither side is read or written past
    // its level.
    const u32 rows = std::min(made.rows, file.rows), slices = std::min(made.depth, file.depth);
    u8* bits;
    u64 pitch, slicePitch;
    if (texture.type() == RdResourceType::VolumeTexture) {
        RdLockedBox box;
        if (RdResult result = texture.lockBox(level, &box, 0); result != RdResult::Ok)
            return result;
        bits = static_cast<u8*>(box.bits);
        pitch = u64(box.rowPitch);
        slicePitch = u64(box.slicePitch);
    } else {
        RdLockedRect rect;
        // Cube levels are locked one face at a time; loadImage passes face 0 for 2D textures,
        // which have a single face.
        if (RdResult result = texture.lockRect(level, &rect, 0, face); result != RdResult::Ok)
            return result;
        bits = static_cast<u8*>(rect.bits);
        pitch = u64(rect.pitch);
        slicePitch = 0;
    }
    for (u32 z = 0; z < slices; ++z)
        for (u32 row = 0; row < rows; ++row)
            std::memcpy(bits + z * slicePitch + row * pitch, source + u64(z) * file.slicePitch + u64(row) * file.rowPitch,
                        rowBytes);
    return texture.unlock(level, face);
}

} // namespace

rTexture::~rTexture() { releaseDeviceTexture(); }

bool rTexture::fail(std::string why)
{
    mError = std::move(why);
    if (mPath[0]) // loaded for the resource system; other callers read lastError()
        std::fprintf(stderr, "Texture %s: %s\n", mPath, mError.c_str());
    // Unloading here means every failing path also drops any device texture and resets the
    // description.
    unload();
    return false;
}

bool rTexture::readAll(RkStream& stream, std::vector<u8>& out, u64 limit)
{
    std::string error;
    // A read failure becomes the texture's error through fail(), which also supplies the false
    // result.
    return rkReadWholeStream(stream, limit, out, error) || fail(error);
}

bool rTexture::load(RkStream& stream)
{
    // Unloaded first, so a failed reload never keeps the previous texture.
    unload();
    std::vector<u8> file;
    if (!readAll(stream, file, kMaxFileSize))
        return false;
    TextureHost* host = TextureHost::current();
    if (!host || !host->device())
        return fail("there is no graphics device to make it on");
    bool made = false;
    // loadImage runs as the device task, since device objects are made and filled only there. A
    // false result means the host found no device.
    if (!rdOnTextureDevice(*host, [&](RdDevice& device) { made = loadImage(file, *host, device); }))
        return fail("there is no graphics device to make it on");
    // loadImage has already called fail() with its reason.
    if (!made)
        return false;
    mError.clear();
    return true;
}

bool rTexture::loadImage(const std::vector<u8>& bytes, TextureHost& host, RdDevice& device)
{
    const RkBinaryView b(bytes);
    const u64 size = b.size();
    if (size < tex::kHeaderSize)
        return fail("not a TEX file: " + rkNumberText(size) + " bytes are too short for its header");
    tex::Header h;
    tex::readHeader(b.data(), h);
    if (h.magic != tex::kImageMagic)
        return fail("not a TEX file");
    if (h.version != tex::kVersion)
        return fail("version " + rkNumberText(h.version) + " cannot be read (only " + rkNumberText(tex::kVersion) + ")");
    if (std::string why = tex::checkImageHeader(h); !why.empty())
        return fail(why);
    // Encoding 2 with a first and last range of 1 is cleared, so shaders see no encoding.
    if (h.encode == tex::kEncodeRange && h.range[0] == 1.0f && h.range[3] == 1.0f)
        h.encode = 0;

    // Every level of every face must lie wholly inside the file, before anything is made.
    const u64 table = tex::offsetTableAt(h);
    // One u32 per face and level. A cube with 10 levels has 60 entries starting at offset 148: the
    // 40-byte header plus 108 lighting bytes.
    const u32 entries = u32(h.faces) * h.levels;
    if (!b.hasRecords(table, entries, 4))
        return fail("the offset table of " + rkNumberText(entries) + " levels runs past the end of the file");
    std::vector<u32> offsets(entries);
    u64 total = 0;
    for (u32 face = 0; face < h.faces; ++face)
        for (u32 level = 0; level < h.levels; ++level) {
            const u32 i = face * h.levels + level;
            offsets[i] = b.u32At(table + 4 * u64(i));
            const u64 levelBytes = tex::levelLayout(h, level).size;
            // An offset pointing into the header or the table is refused, as is a level that runs
            // past the end of the file.
            if (offsets[i] < table + u64(entries) * 4 || !b.has(offsets[i], levelBytes))
                return fail("level " + rkNumberText(level) + " of face " + rkNumberText(face) + " (" + rkNumberText(levelBytes) +
                            " bytes at offset " + rkNumberText(offsets[i]) + ") does not lie inside the file's " +
                            rkNumberText(size) + " bytes of data");
            // The sum feeds the overlap check below.
            total += levelBytes;
        }
    // Levels may not share their bytes: a file that names more texels than it holds is damaged.
    if (total > size)
        return fail("its levels need " + rkNumberText(total) + " bytes, more than the file's " + rkNumberText(size));

    // Example: 11 levels, detail 2 (low) and quality 2 give wanted 2; the floor of 8 still leaves
    // 9 levels, so skip is 2. A chain of 8 levels or fewer loses nothing.
    const u32 skip = rdDetailSkip(h.levels, host.textureDetail(), quality());
    RdTexture* texture = nullptr;
    if (RdResult result = createTexture(device, h, skip, &texture); result != RdResult::Ok || !texture)
        return fail("the device could not make a " + rkNumberText(h.width >> skip) + " x " + rkNumberText(h.height >> skip) + " " +
                    tex::formatName(h.format) + " texture: " + resultText(result));
    // File levels from skip onward fill texture levels from 0, so with skip 2, file level 2 fills
    // texture level 0.
    for (u32 face = 0; face < h.faces; ++face)
        for (u32 level = skip; level < h.levels; ++level) {
            const RdResult result = copyLevel(*texture, level - skip, RdCubeFace(face),
                                              b.bytesAt(offsets[face * h.levels + level], tex::levelLayout(h, level).size), tex::levelLayout(h, level));
            if (result != RdResult::Ok) {
                // The texture has not been adopted yet, so it is released here, because unload()
                // would not reach it.
                texture->release();
                return fail("level " + rkNumberText(level) + " could not be written: " + resultText(result));
            }
        }

    adopt(texture, h.kind, h.encode, h.range);
    mSkipped = skip;
    // Texel size follows the file's full size rather than the made size, so a 1024-wide file made
    // 256 wide still gets 1/1024.
    mTexelSize[0] = 1.0f / f32(mWidth << skip);
    mTexelSize[1] = 1.0f / f32(mHeight << skip);
    if (h.kind == tex::KIND_CUBE)
        std::memcpy(mLighting, b.bytesAt(tex::kHeaderSize, tex::kLightingSize), tex::kLightingSize);
    return true;
}

void rTexture::adopt(RdTexture* texture, u8 kind, u8 encode, const f32 range[4])
{
    // Drops any texture this object held before it takes ownership of the new one.
    releaseDeviceTexture();
    mpTexture = texture;
    mKind = kind;
    mEncode = encode;
    mWidth = texture->width();
    mHeight = texture->height();
    mDepth = texture->depth();
    mLevelCount = texture->levelCount();
    mFormat = texture->format();
    std::memcpy(mRange, range, sizeof mRange);
    // loadImage overwrites these when it has skipped levels.
    mTexelSize[0] = 1.0f / f32(mWidth);
    mTexelSize[1] = 1.0f / f32(mHeight);
}

void rTexture::releaseDeviceTexture()
{
    if (!mpTexture)
        return;
    // Goes through the host when one is installed, so a frame still in flight can finish with the
    // texture; with no host, the texture is released directly.
    if (TextureHost* host = TextureHost::current())
        host->releaseTexture(mpTexture);
    else
        mpTexture->release();
    mpTexture = nullptr;
}

void rTexture::unload()
{
    releaseDeviceTexture();
    // Resets to the empty description: a range of ones, plus zero texel size and lighting.
    mKind = mEncode = 0;
    mWidth = mHeight = mDepth = mLevelCount = mSkipped = 0;
    mFormat = RdFormat::Unknown;
    std::fill(std::begin(mRange), std::end(mRange), 1.0f);
    mTexelSize[0] = mTexelSize[1] = 0;
    std::fill(std::begin(mLighting), std::end(mLighting), 0.0f);
}

void rTexture::addProperties(RkPropertyList& list)
{
    cResource::addProperties(list);
    list.addGroup("Texture Desc");
    // Every field is read-only and unsaved, since each load rebuilds it from the file or the
    // device texture.
    list.add("mKind", RK_PT_U8, &mKind, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mWidth", RK_PT_U32, &mWidth, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mHeight", RK_PT_U32, &mHeight, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mDepth", RK_PT_U32, &mDepth, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mLevelCount", RK_PT_U32, &mLevelCount, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mFormat", RK_PT_U32, &mFormat, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mEncode", RK_PT_U8, &mEncode, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mRange", RK_PT_FLOAT4, &mRange, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mTexelSize", RK_PT_FLOAT2, &mTexelSize, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addArray("mLighting", RK_PT_F32, RK_PA_READONLY | RK_PA_NOSAVE, this, mLighting, tex::kLightingFloats);
    list.addGroupEnd();
}
