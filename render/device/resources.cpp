/*
 * Implements the device's resource objects: reference counts shared between a texture and its
 * level surfaces, CPU-side storage, and buffer and texture locks that record what was written. It
 * also holds the argument checks made before creation. Objects given a counts pointer add
 * themselves to the live totals and remove themselves when destroyed. Locks record written ranges
 * or levels under a mutex. The take functions hand these out once, reset them, and keep the atomic
 * mHasWritten in step with what remains.
 */
#include "render/device/resources.h"

#include <algorithm>
#include <new>

// ---- RdResource

RdResource::RdResource(RdResourceType type, RdPool pool, u32 usage, RdResourceCounts* counts)
    : mRefTarget(this), mCounts(counts), mType(type), mPool(pool), mUsage(usage)
{
    // Default-pool objects are also counted separately, and the destructor undoes both counts for
    // the same pool; a null counts pointer leaves the object out of every total.
    if (mCounts) {
        mCounts->live.fetch_add(1);
        if (mPool == RdPool::Default)
            mCounts->liveDefaultPool.fetch_add(1);
    }
}

// A sub-object such as a texture's level surface: it takes the owner's pool and usage and sends
// its references to the owner through mRefTarget. With no counts pointer, it is never counted as
// live itself.
RdResource::RdResource(RdResourceType type, RdResource* owner)
    : mRefTarget(owner), mCounts(nullptr), mType(type), mPool(owner->pool()), mUsage(owner->usage())
{
}

RdResource::~RdResource()
{
    if (mCounts) {
        mCounts->live.fetch_sub(1);
        if (mPool == RdPool::Default)
            mCounts->liveDefaultPool.fetch_sub(1);
    }
}

// Decrements the count of the target, which is the object itself or its owner, and destroys the
// target when the count drops from 1 to 0. Releasing a level surface therefore drops a reference
// on its texture.
void RdResource::release()
{
    RdResource* target = mRefTarget;
    if (target->mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        target->destroy();
}

bool RdStorage::allocate(u64 bytes)
{
    // The trailing () zero-fills the bytes. A request for 0 bytes still allocates one, so data()
    // is non-null while mSize records 0. On failure mSize is 0 as well and false is returned.
    mData.reset(new (std::nothrow) u8[bytes ? bytes : 1]());
    mSize = mData ? bytes : 0;
    return mData != nullptr;
}

// ---- RdBuffer

RdBuffer::RdBuffer(RdResourceType type, u32 size, u32 usage, RdPool pool, RdFormat indexFormat,
                   RdResourceCounts* counts)
    : RdResource(type, pool, usage, counts), mSize(size), mIndexFormat(indexFormat)
{
}

RdResult RdBuffer::lock(u32 offset, u32 bytes, u32 flags, void** out)
{
    // *out is cleared before the other checks, so every failure after a valid pointer leaves it
    // null.
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    std::lock_guard lock(mMutex);
    // Only one lock may be open at a time. offset may equal mSize, which with bytes 0 gives an
    // empty lock at the end.
    if (mLocked || offset > mSize)
        return RdResult::InvalidCall;
    if (bytes == 0)
        bytes = mSize - offset;
    // Comparing against mSize - offset cannot overflow the way offset + bytes could; with size 256
    // and offset 200, at most 56 bytes are allowed.
    if (bytes > mSize - offset)
        return RdResult::InvalidCall;
    if ((flags & RD_LOCK_DISCARD) && (flags & RD_LOCK_NO_OVERWRITE))
        return RdResult::InvalidCall;
    mLocked = true;
    mLockWrites = !(flags & RD_LOCK_READ_ONLY);
    // The discard mark is kept only for writable locks of dynamic buffers, and takeWritten hands
    // it out with the range.
    if (mLockWrites && (flags & RD_LOCK_DISCARD) && dynamic())
        mDiscarded = true;
    mLockBegin = offset;
    mLockEnd = offset + bytes;
    *out = mStorage.data() + offset;
    return RdResult::Ok;
}

RdResult RdBuffer::unlock()
{
    std::lock_guard lock(mMutex);
    if (!mLocked)
        return RdResult::InvalidCall;
    mLocked = false;
    // Read-only and empty locks add nothing. Otherwise the range is merged with earlier ones, so
    // locking 100..200 and then 50..120 leaves 50..200.
    if (mLockWrites && mLockEnd > mLockBegin) {
        mWrittenBegin = std::min(mWrittenBegin, mLockBegin);
        mWrittenEnd = std::max(mWrittenEnd, mLockEnd);
        mHasWritten.store(true, std::memory_order_release);
    }
    return RdResult::Ok;
}

bool RdBuffer::locked() const
{
    std::lock_guard lock(mMutex);
    return mLocked;
}

bool RdBuffer::takeWritten(u32* begin, u32* end, bool* discarded)
{
    std::lock_guard lock(mMutex);
    // The range is empty when begin >= end, the state the reset below leaves. Resetting to ~0u and
    // 0 makes the next unlock's min and max take that lock's range exactly.
    if (mWrittenBegin >= mWrittenEnd)
        return false;
    *begin = mWrittenBegin;
    *end = mWrittenEnd;
    *discarded = mDiscarded;
    mWrittenBegin = ~0u;
    mWrittenEnd = 0;
    mDiscarded = false;
    mHasWritten.store(false, std::memory_order_release);
    return true;
}

// ---- RdSurface

RdSurface::RdSurface(u32 width, u32 height, RdFormat format, u32 samples, u32 quality, u32 usage,
                     RdResourceCounts* counts, bool withStorage)
    : RdResource(RdResourceType::Surface, RdPool::Default, usage, counts), mWidth(width),
      mHeight(height), mFormat(format), mSamples(samples), mQuality(quality), mWithStorage(withStorage)
{
}

RdSurface::RdSurface(RdTexture* texture, RdCubeFace face, u32 level, u32 width, u32 height)
    : RdResource(RdResourceType::Surface, texture), mWidth(width), mHeight(height),
      mFormat(texture->format()), mTexture(texture), mLevel(level), mFace(face)
{
}

bool RdSurface::allocate()
{
    if (!mWithStorage)
        return true;
    const RdFormatInfo* info = rdFormatInfo(mFormat);
    return info && mStorage.allocate(rdLevelLayout(*info, mWidth, mHeight, 1, 0).size);
}

bool RdSurface::isDepth() const
{
    const RdFormatInfo* info = rdFormatInfo(mFormat);
    return info && (info->flags & RD_FORMAT_DEPTH);
}

u8* RdSurface::contents() const
{
    return mTexture ? mTexture->levelContents(mLevel, mFace) : mStorage.data();
}

u32 RdSurface::pitch() const
{
    if (mTexture)
        return mTexture->levelLayout(mLevel).rowPitch;
    const RdFormatInfo* info = rdFormatInfo(mFormat);
    return info ? rdLevelLayout(*info, mWidth, mHeight, 1, 0).rowPitch : 0;
}

RdResult RdSurface::lockRect(RdLockedRect* out, u32 flags)
{
    if (mTexture)
        return mTexture->lockRect(mLevel, out, flags, mFace);
    if (!out)
        return RdResult::InvalidCall;
    *out = {};
    if (!mStorage.data() || mLocked)
        return RdResult::InvalidCall;
    mLocked = true;
    *out = {s32(pitch()), mStorage.data()};
    return RdResult::Ok;
}

RdResult RdSurface::unlock()
{
    if (mTexture)
        return mTexture->unlock(mLevel, mFace);
    if (!mLocked)
        return RdResult::InvalidCall;
    mLocked = false;
    return RdResult::Ok;
}

// ---- RdTexture

RdTexture::RdTexture(RdResourceType type, u32 width, u32 height, u32 depth, u32 levels, u32 usage,
                     RdFormat format, RdPool pool, RdResourceCounts* counts, bool withStorage)
    : RdResource(type, pool, usage, counts), mWidth(width), mHeight(height), mDepth(depth),
      mLevels(levels), mFormat(format), mInfo(rdFormatInfo(format)), mLockable(withStorage)
{
    // Surfaces are stored face-major, at index face * mLevels + level, the same order that
    // surface() and mLevelOffsets use. Each level halves the size but never goes below 1.
    for (u32 face = 0; face < faceCount(); ++face)
        for (u32 level = 0; level < mLevels; ++level)
            mSurfaces.emplace_back(new RdSurface(this, RdCubeFace(face), level,
                                                 std::max(width >> level, 1u),
                                                 std::max(height >> level, 1u)));
}

RdTexture::~RdTexture() = default;

bool RdTexture::allocate()
{
    // Textures made without storage have no CPU copy, and lockLevel then refuses every lock.
    if (!mLockable)
        return true;
    u64 total = 0;
    // Offsets follow the face-major order of the surfaces. A 4 x 4 A8R8G8B8 texture with 3 levels
    // takes 64 + 16 + 4 = 84 bytes per face, which is 504 bytes for six faces.
    for (u32 face = 0; face < faceCount(); ++face)
        for (u32 level = 0; level < mLevels; ++level) {
            mLevelOffsets.push_back(total);
            total += levelLayout(level).size;
        }
    return mStorage.allocate(total);
}

RdSurface* RdTexture::surface(u32 level, RdCubeFace face) const
{
    if (level >= mLevels || u32(face) >= faceCount())
        return nullptr;
    return mSurfaces[u32(face) * mLevels + level].get();
}

RdLevelLayout RdTexture::levelLayout(u32 level) const
{
    return rdLevelLayout(*mInfo, mWidth, mHeight, mDepth, level);
}

u8* RdTexture::levelContents(u32 level, RdCubeFace face) const
{
    if (!mStorage.data() || level >= mLevels || u32(face) >= faceCount())
        return nullptr;
    return mStorage.data() + mLevelOffsets[u32(face) * mLevels + level];
}

RdResult RdTexture::lockLevel(u32 level, RdCubeFace face, u32 flags, u8** bits)
{
    *bits = nullptr;
    if (!mStorage.data() || level >= mLevels || u32(face) >= faceCount())
        return RdResult::InvalidCall;
    std::lock_guard lock(mMutex);
    // Each face has one bit per level in a u16, so at most 16 levels, the cap that
    // rdValidateTexture checks.
    u16 bit = u16(1u << level);
    if (mLocked[u32(face)] & bit)
        return RdResult::InvalidCall;
    mLocked[u32(face)] |= bit;
    // A writable lock marks the level written when the lock is taken; takeWrittenLevels holds it
    // back until the unlock.
    if (!(flags & RD_LOCK_READ_ONLY))
        mWritten[u32(face)] |= bit;
    *bits = levelContents(level, face);
    return RdResult::Ok;
}

RdResult RdTexture::lockRect(u32 level, RdLockedRect* out, u32 flags, RdCubeFace face)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = {};
    // Volume levels also have a slice pitch, so they are locked only through lockBox.
    if (type() == RdResourceType::VolumeTexture)
        return RdResult::InvalidCall;
    u8* bits;
    RdResult result = lockLevel(level, face, flags, &bits);
    if (result == RdResult::Ok)
        *out = {s32(levelLayout(level).rowPitch), bits};
    return result;
}

RdResult RdTexture::lockBox(u32 level, RdLockedBox* out, u32 flags)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = {};
    if (type() != RdResourceType::VolumeTexture)
        return RdResult::InvalidCall;
    u8* bits;
    // Volume textures are locked at face index 0, PositiveX.
    RdResult result = lockLevel(level, RdCubeFace::PositiveX, flags, &bits);
    if (result == RdResult::Ok) {
        RdLevelLayout layout = levelLayout(level);
        *out = {s32(layout.rowPitch), s32(layout.slicePitch), bits};
    }
    return result;
}

RdResult RdTexture::unlock(u32 level, RdCubeFace face)
{
    if (level >= mLevels || u32(face) >= faceCount())
        return RdResult::InvalidCall;
    std::lock_guard lock(mMutex);
    u16 bit = u16(1u << level);
    if (!(mLocked[u32(face)] & bit))
        return RdResult::InvalidCall;
    mLocked[u32(face)] &= u16(~bit);
    // Only the unlock of a level that was locked for writing raises mHasWritten, so read-only
    // locks never mark the texture changed.
    if (mWritten[u32(face)] & bit)
        mHasWritten.store(true, std::memory_order_release);
    return RdResult::Ok;
}

bool RdTexture::takeWrittenLevels(u16 written[6])
{
    std::lock_guard lock(mMutex);
    bool any = false;
    for (u32 face = 0; face < 6; ++face) {
        written[face] = mWritten[face] & u16(~mLocked[face]); // a level being written waits for its unlock
        mWritten[face] &= u16(~written[face]);
        any |= written[face] != 0;
    }
    // Example: if face 0 has levels 0b011 written and level 1 is still locked, the call returns
    // 0b001 and keeps 0b010, so mHasWritten stays true until that later unlock.
    bool stillLocked = false;
    for (u32 face = 0; face < 6; ++face)
        stillLocked |= (mWritten[face] & mLocked[face]) != 0;
    mHasWritten.store(stillLocked, std::memory_order_release);
    return any;
}

void RdTexture::markAllWritten()
{
    std::lock_guard lock(mMutex);
    // At the 16-level maximum, (1u << 16) - 1 is 0xFFFF, which still fits the u16 mask because the
    // shift is done in 32 bits.
    for (u32 face = 0; face < faceCount(); ++face)
        mWritten[face] = u16((1u << mLevels) - 1);
    mHasWritten.store(true, std::memory_order_release);
}

// ---- small objects

RdVertexDeclaration::RdVertexDeclaration(std::vector<RdVertexElement> elements, RdResourceCounts* counts)
    : RdResource(RdResourceType::VertexDeclaration, RdPool::Managed, 0, counts), mElements(std::move(elements))
{
}

namespace {
// Ids start at 1, and each shader takes the next one atomically, so shaders created on different
// threads get different ids.
std::atomic<u32> gNextShaderId{1};
}

RdShader::RdShader(RdShaderStage stage, std::string source, RdResourceCounts* counts)
    : RdResource(RdResourceType::Shader, RdPool::Managed, 0, counts), mStage(stage),
      mSource(std::move(source)), mId(gNextShaderId.fetch_add(1))
{
}

RdQuery::RdQuery(RdQueryType type, RdResourceCounts* counts)
    : RdResource(RdResourceType::Query, RdPool::Managed, 0, counts), mQueryType(type)
{
}

// ---- validation

RdResult rdValidateDeclaration(const RdVertexElement* elements, u32 count)
{
    if (!elements || count == 0)
        return RdResult::InvalidCall;
    // Locations run 0..15, so a bitmask catches two elements that map to the same location, such
    // as two TexCoord 0 elements in different streams.
    u32 usedLocations = 0;
    for (u32 i = 0; i < count; ++i) {
        const RdVertexElement& e = elements[i];
        int location = rdAttributeLocation(e.usage, e.usageIndex);
        // Rejects any element that names a stream past the eight, a type with no size (UDec3,
        // Dec3N), or a usage with no location such as PSize or Fog.
        if (e.stream >= RD_STREAMS || rdDeclTypeSize(e.type) == 0 || location < 0)
            return RdResult::InvalidCall;
        if (usedLocations & (1u << location))
            return RdResult::InvalidCall;
        usedLocations |= 1u << location;
    }
    return RdResult::Ok;
}

RdResult rdValidateTexture(RdResourceType type, u32 width, u32 height, u32 depth, u32* levels,
                           u32 usage, RdFormat format, RdPool pool, u32 maxSize)
{
    const RdFormatInfo* info = rdFormatInfo(format);
    // Index formats and unknown codes fail here, because they have neither the colour flag nor the
    // depth flag.
    if (!info || !(info->flags & (RD_FORMAT_COLOR | RD_FORMAT_DEPTH)))
        return RdResult::InvalidCall;
    if (width == 0 || height == 0 || depth == 0 || width > maxSize || height > maxSize || depth > maxSize)
        return RdResult::InvalidCall;
    if (type == RdResourceType::CubeTexture && width != height)
        return RdResult::InvalidCall;
    // Depth counts toward the mip chain only for volume textures. A 256 x 64 texture with levels 0
    // gets 9 levels, which are written back through *levels.
    u32 full = rdFullMipCount(width, height, type == RdResourceType::VolumeTexture ? depth : 1);
    if (*levels == 0)
        *levels = full;
    // The 16-level cap matches the u16 per-face lock and write masks.
    if (*levels > full || *levels > 16)
        return RdResult::InvalidCall;
    // Render targets and depth-stencil textures must be in the default pool. Colour targets need a
    // colour format, and depth-stencil use needs a depth format.
    bool target = usage & (RD_USAGE_RENDER_TARGET | RD_USAGE_DEPTH_STENCIL);
    if (target && pool != RdPool::Default)
        return RdResult::InvalidCall;
    if ((usage & RD_USAGE_RENDER_TARGET) && !(info->flags & RD_FORMAT_COLOR))
        return RdResult::InvalidCall;
    if ((usage & RD_USAGE_DEPTH_STENCIL) && !(info->flags & RD_FORMAT_DEPTH))
        return RdResult::InvalidCall;
    if ((usage & RD_USAGE_DEPTH_STENCIL) && type == RdResourceType::VolumeTexture)
        return RdResult::InvalidCall;
    if (!(usage & RD_USAGE_DEPTH_STENCIL) && (info->flags & RD_FORMAT_DEPTH))
        return RdResult::InvalidCall; // depth formats hold no texels a lock could fill
    if ((usage & RD_USAGE_DYNAMIC) && pool == RdPool::Managed)
        return RdResult::InvalidCall;
    if ((info->flags & RD_FORMAT_BLOCK) && type == RdResourceType::VolumeTexture)
        return RdResult::InvalidCall;
    return RdResult::Ok;
}

RdResult rdValidateBuffer(u32 size, u32 usage, RdPool pool)
{
    // Sizes run from 1 byte up to and including 1 GiB.
    if (size == 0 || size > (1u << 30))
        return RdResult::InvalidCall;
    if ((usage & RD_USAGE_DYNAMIC) && pool == RdPool::Managed)
        return RdResult::InvalidCall;
    if (usage & (RD_USAGE_RENDER_TARGET | RD_USAGE_DEPTH_STENCIL))
        return RdResult::InvalidCall;
    return RdResult::Ok;
}
