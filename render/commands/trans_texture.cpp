/*
 * Builds device textures for render elements of four kinds (2D, slice array, cube and volume) and
 * rebuilds them across device loss. Each kind's create strips reserved flags, records the asked
 * size through describe and adds the element to the registry. describe derives the stored size,
 * level count and render-size ratios, rounding to powers of two when the registry asks for it.
 * restore later makes one or two device textures from that description and reads back the level
 * count and format the device chose, while lose and dropDevice release them. surface, fill and the
 * property list read the same description and device textures.
 */
#include "render/commands/trans_texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/property.h"

RK_REGISTER_ABSTRACT_CLASS(cTrans::TextureBase, cTrans::Element)
RK_REGISTER_CLASS(cTrans::Texture, cTrans::TextureBase)
RK_REGISTER_CLASS(cTrans::ArrayTexture, cTrans::TextureBase)
RK_REGISTER_CLASS(cTrans::CubeTexture, cTrans::TextureBase)
RK_REGISTER_CLASS(cTrans::VolumeTexture, cTrans::TextureBase)

u32 transFullLevels(u32 width, u32 height, u32 depth) { return rdFullMipCount(width, height, depth); }

// Doubles from 1 until it reaches size or 2^15: 600 gives 1024, 0 and 1 give 1, and 40000 stops at
// 32768.
u32 transPow2(u32 size)
{
    u32 p = 1;
    while (p < size && p < (1u << 15))
        p <<= 1;
    return p;
}

// ---- base

cTrans::TextureBase::~TextureBase()
{
    // Both slots are released; the second stays null unless restore made two copies.
    for (RdTexture*& texture : mTexture)
        if (texture)
            texture->release();
}

void cTrans::TextureBase::describe(const TransElementRegistry& registry, u32 width, u32 height, u32 depth, u32 levels,
                                   RdFormat format)
{
    // A size of 0 is taken as 1, here and for depth below.
    mAskedWidth = std::max(width, 1u);
    mAskedHeight = std::max(height, 1u);
    mLevelRequest = levels;
    u32 d = std::max(depth, 1u);
    // The full chain counts from the size asked for, before any rounding.
    mAskedLevels = levels ? levels : transFullLevels(mAskedWidth, mAskedHeight, d);
    u32 w = mAskedWidth, h = mAskedHeight;
    const RdFormatInfo* info = rdFormatInfo(format);
    bool block = info && (info->flags & RD_FORMAT_BLOCK);
    // Rounding happens only when the registry asks for power-of-two sizes and the texture has more
    // than one level or an RD_FORMAT_BLOCK format; a single-level plain texture keeps its exact
    // size. Example: 600 x 300 with a full chain becomes 1024 x 512, while mAskedLevels still
    // comes from 600 x 300.
    if (registry.texturePow2() && (mAskedLevels > 1 || block)) {
        w = transPow2(w);
        h = transPow2(h);
        d = transPow2(d);
    }
    // The stored fields are narrower than the request: sizes clamp to 65535 and the level count to
    // 15, while mAskedLevels keeps the full value for makeTexture.
    mWidth = u16(std::min(w, 0xFFFFu));
    mHeight = u16(std::min(h, 0xFFFFu));
    mDepth = u16(std::min(d, 0xFFFFu));
    mLevelCount = u8(std::min(mAskedLevels, 15u));
    mFormat = u32(format);
    // Fixed-size textures derive their ratios from the rounded size, e.g. 1024 wide on a 1280-wide
    // render gives 0.8; relative textures keep the ratios they were created with, which restore
    // reads to resize them.
    if (!(flags() & FLAG_RELATIVE_SIZE)) {
        mWidthRatio = f32(w) / f32(std::max(registry.renderWidth(), 1u));
        mHeightRatio = f32(h) / f32(std::max(registry.renderHeight(), 1u));
    }
}

// Managed wins when both pool flags are set; with neither, the default pool is used, the only pool
// that lose releases.
RdPool cTrans::TextureBase::pool() const
{
    if (flags() & FLAG_MANAGED)
        return RdPool::Managed;
    if (flags() & FLAG_SYSTEM_MEMORY)
        return RdPool::SystemMemory;
    return RdPool::Default;
}

u32 cTrans::TextureBase::usage() const
{
    u32 usage = 0;
    if (flags() & FLAG_RENDER_TARGET)
        usage |= RD_USAGE_RENDER_TARGET;
    if (flags() & FLAG_DYNAMIC)
        usage |= RD_USAGE_DYNAMIC;
    return usage;
}

// Cube textures pass mWidth as the edge. Plain and array textures share one 2D texture whose
// height is mHeight times mArrayCount, e.g. 4 slices of 256 rows give 1024 rows. The level count
// passed is mAskedLevels, not the clamped mLevelCount; restore reads back what the device made.
RdResult cTrans::TextureBase::makeTexture(RdDevice& device, RdTexture** out)
{
    switch (mType) {
    case RdResourceType::CubeTexture:
        return device.createCubeTexture(mWidth, mAskedLevels, usage(), format(), pool(), out);
    case RdResourceType::VolumeTexture:
        return device.createVolumeTexture(mWidth, mHeight, mDepth, mAskedLevels, usage(), format(), pool(), out);
    default:
        return device.createTexture(mWidth, u32(mHeight) * mArrayCount, mAskedLevels, usage(), format(), pool(), out);
    }
}

// Managed and system-memory textures keep their device textures, so the restore that follows
// returns early for them because copy 0 still exists.
void cTrans::TextureBase::lose()
{
    if (pool() != RdPool::Default)
        return;
    for (RdTexture*& texture : mTexture) {
        if (texture)
            texture->release();
        texture = nullptr;
    }
}

// Unlike lose, this releases every copy whatever the pool, leaving both slots null.
void cTrans::TextureBase::dropDevice()
{
    for (RdTexture*& texture : mTexture) {
        if (texture)
            texture->release();
        texture = nullptr;
    }
}

void cTrans::TextureBase::restore()
{
    RdDevice* d = device();
    // Nothing is done without a device or while copy 0 exists, so a second call makes no second
    // texture.
    if (!d || mTexture[0])
        return;
    // Relative textures are sized again from their ratios and the current render size: ratio 0.5
    // on a 1280 x 720 render gives 640 x 360. describe gets mLevelRequest, so a request of 0
    // yields the full chain for the new size, and it leaves the ratios alone because the relative
    // flag is set.
    if (flags() & FLAG_RELATIVE_SIZE) {
        u32 w = u32(std::max(1.0f, std::floor(mWidthRatio * f32(registry()->renderWidth()))));
        u32 h = u32(std::max(1.0f, std::floor(mHeightRatio * f32(registry()->renderHeight()))));
        describe(*registry(), w, h, mDepth, mLevelRequest, format());
    }
    // A second copy is made only for render targets flagged for two copies while the registry
    // reports two copies; otherwise mTexture[1] stays null and deviceTexture(1) falls back to copy
    // 0.
    bool twoCopies = (flags() & FLAG_TWO_COPIES) && (flags() & FLAG_RENDER_TARGET) && registry()->copyCount() == 2;
    for (u32 copy = 0; copy < (twoCopies ? 2u : 1u); ++copy)
        rdCheck(makeTexture(*d, &mTexture[copy]), "createTexture");
    // The device has the last word on levels and format.
    mLevelCount = u8(std::min(mTexture[0]->levelCount(), 15u));
    mFormat = u32(mTexture[0]->format());
}

RdSurface* cTrans::TextureBase::surface(u32 copy, u32 level, RdCubeFace face) const
{
    RdTexture* texture = deviceTexture(copy);
    // Volume textures give no surfaces here, and a level past the device's count gives null.
    // Non-cube textures ignore face and use PositiveX.
    if (!texture || level >= texture->levelCount() || mType == RdResourceType::VolumeTexture)
        return nullptr;
    return texture->surface(level, mType == RdResourceType::CubeTexture ? face : RdCubeFace::PositiveX);
}

bool cTrans::TextureBase::fill(u32 color)
{
    RdDevice* d = device();
    if (!d || !mTexture[0])
        return false;
    // Six faces for cubes; a volume texture takes one pass per level that locks its whole box.
    u32 faces = mType == RdResourceType::CubeTexture ? 6 : 1;
    // Render targets are cleared one face and level at a time as render target 0 with no depth
    // surface bound, so only the colour target is cleared.
    if (flags() & FLAG_RENDER_TARGET) {
        for (RdTexture* texture : mTexture) {
            if (!texture)
                continue;
            for (u32 face = 0; face < faces; ++face)
                for (u32 level = 0; level < texture->levelCount(); ++level) {
                    rdCheck(d->setRenderTarget(0, texture->surface(level, RdCubeFace(face))), "setRenderTarget(fill)");
                    rdCheck(d->setDepthStencilSurface(nullptr), "setDepthStencilSurface(fill)");
                    rdCheck(d->clear(0, nullptr, RD_CLEAR_TARGET, color, 1.0f, 0), "clear(fill)");
                }
        }
        return true;
    }
    // The CPU path writes the colour as 4 raw bytes per texel, so only the two 32-bit formats are
    // accepted.
    if (format() != RdFormat::A8R8G8B8 && format() != RdFormat::X8R8G8B8)
        return false;
    for (RdTexture* texture : mTexture) {
        if (!texture || !texture->lockable())
            continue;
        for (u32 face = 0; face < faces; ++face)
            for (u32 level = 0; level < texture->levelCount(); ++level) {
                RdLevelLayout layout = texture->levelLayout(level);
                u8* bits = nullptr;
                s32 rowPitch = 0;
                if (mType == RdResourceType::VolumeTexture) {
                    RdLockedBox box;
                    // A failed lock returns false at once, leaving earlier levels and copies
                    // already filled.
                    if (texture->lockBox(level, &box, 0) != RdResult::Ok)
                        return false;
                    bits = static_cast<u8*>(box.bits);
                    rowPitch = box.rowPitch;
                } else {
                    RdLockedRect rect;
                    if (texture->lockRect(level, &rect, 0, RdCubeFace(face)) != RdResult::Ok)
                        return false;
                    bits = static_cast<u8*>(rect.bits);
                    rowPitch = rect.pitch;
                }
                // Each row starts rowPitch bytes after the previous one, which may be more than
                // width times 4; for volumes the count covers every slice, rows times depth.
                for (u32 row = 0; row < layout.rows * layout.depth; ++row)
                    for (u32 x = 0; x < layout.width; ++x)
                        std::memcpy(bits + size_t(row) * u32(rowPitch) + x * 4, &color, 4);
                texture->unlock(level, RdCubeFace(face));
            }
    }
    return true;
}

// The description fields show read-only and are not saved; mRange can be edited, but it too is not
// saved.
void cTrans::TextureBase::addProperties(RkPropertyList& list)
{
    Element::addProperties(list);
    list.addGroup("Texture Desc");
    list.add("mWidth", RK_PT_U16, &mWidth, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mHeight", RK_PT_U16, &mHeight, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mDepth", RK_PT_U16, &mDepth, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mArrayCount", RK_PT_U8, &mArrayCount, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mLevelCount", RK_PT_U8, &mLevelCount, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mEncode", RK_PT_U8, &mEncode, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mFormat", RK_PT_U32, &mFormat, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mRange", RK_PT_FLOAT4, &mRange, this, RK_PA_NOSAVE);
    list.addGroupEnd();
}

// ---- kinds

cTrans::Texture* cTrans::Texture::create(TransElementRegistry& registry, u32 width, u32 height, u32 levels,
                                         RdFormat format, u32 flags)
{
    auto* texture = new Texture();
    if (!texture)
        return nullptr;
    // Callers cannot set FLAG_LOCKED or FLAG_RELATIVE_SIZE here; relative sizing comes only
    // through createRelative.
    texture->setFlag(flags & ~(FLAG_LOCKED | FLAG_RELATIVE_SIZE), true);
    texture->describe(registry, width, height, 1, levels, format);
    return registry.add(texture) ? texture : nullptr;
}

cTrans::Texture* cTrans::Texture::createRelative(TransElementRegistry& registry, f32 widthRatio, f32 heightRatio,
                                                 u32 levels, RdFormat format, u32 flags)
{
    // Negated comparisons refuse NaN ratios along with zero and negative ones.
    if (!(widthRatio > 0.0f) || !(heightRatio > 0.0f))
        return nullptr;
    auto* texture = new Texture();
    if (!texture)
        return nullptr;
    texture->setFlag((flags & ~FLAG_LOCKED) | FLAG_RELATIVE_SIZE, true);
    texture->setRatios(widthRatio, heightRatio);
    // Ratios that floor to 0 still give 1: 0.0001 of 1280 is 0.128, which becomes 1.
    u32 w = u32(std::max(1.0f, std::floor(widthRatio * f32(registry.renderWidth()))));
    u32 h = u32(std::max(1.0f, std::floor(heightRatio * f32(registry.renderHeight()))));
    texture->describe(registry, w, h, 1, levels, format);
    return registry.add(texture) ? texture : nullptr;
}

cTrans::ArrayTexture* cTrans::ArrayTexture::create(TransElementRegistry& registry, u32 width, u32 height, u32 slices,
                                                   RdFormat format, u32 flags)
{
    // mArrayCount is a u8, so 1 to 255 slices are accepted.
    if (slices == 0 || slices > 255)
        return nullptr;
    auto* texture = new ArrayTexture();
    if (!texture)
        return nullptr;
    texture->setFlag(flags & ~(FLAG_LOCKED | FLAG_RELATIVE_SIZE), true);
    // Set before describe because makeTexture multiplies the height by it; array textures always
    // get one level.
    texture->mArrayCount = u8(slices);
    texture->describe(registry, width, height, 1, 1, format);
    return registry.add(texture) ? texture : nullptr;
}

RdRect cTrans::ArrayTexture::sliceRect(u32 slice) const
{
    // The top row is slice times mHeight: slice 2 of 64-row slices gives {0, 128, width, 192}. The
    // slice index is clamped to mArrayCount.
    s32 top = s32(std::min<u32>(slice, mArrayCount)) * mHeight;
    return {0, top, s32(mWidth), top + s32(mHeight)};
}

cTrans::CubeTexture* cTrans::CubeTexture::create(TransElementRegistry& registry, u32 edge, u32 levels, RdFormat format,
                                                 u32 flags)
{
    auto* texture = new CubeTexture();
    if (!texture)
        return nullptr;
    texture->setFlag(flags & ~(FLAG_LOCKED | FLAG_RELATIVE_SIZE), true);
    // Both sides take edge, and makeTexture passes only mWidth to the device.
    texture->describe(registry, edge, edge, 1, levels, format);
    return registry.add(texture) ? texture : nullptr;
}

cTrans::VolumeTexture* cTrans::VolumeTexture::create(TransElementRegistry& registry, u32 width, u32 height, u32 depth,
                                                     u32 levels, RdFormat format, u32 flags)
{
    auto* texture = new VolumeTexture();
    if (!texture)
        return nullptr;
    // Volume textures also drop FLAG_RENDER_TARGET, so usage never asks for a volume render target
    // and fill always takes the CPU path for them.
    texture->setFlag(flags & ~(FLAG_LOCKED | FLAG_RELATIVE_SIZE | FLAG_RENDER_TARGET), true);
    texture->describe(registry, width, height, depth, levels, format);
    return registry.add(texture) ? texture : nullptr;
}
