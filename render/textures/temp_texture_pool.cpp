/*
 * Keeps up to kEntries shared temporary textures in a fixed array of entries, each recording a
 * pool, a name and the description the texture was asked with. get() first looks for this pool and
 * name with the same description. Next it looks for a matching texture that another pool lists and
 * this pool does not, and only then creates one. Each entry holds one reference, and each handout
 * adds one for the caller. release() gives a caller's reference back to the entry that handed it
 * out and empties that entry when its count reaches zero. compact() drops entries that only the
 * pool still holds and closes the gaps. get, release, compact, count and the destructor lock one
 * mutex; find() does not, and relies on its caller holding it.
 */
#include "render/textures/temp_texture_pool.h"

#include "foundation/property.h"

// Registered under the name the tools know it by.
constinit RkClassInfo RenderTempTexture::sClassInfo{};
namespace {
// The initialiser calls registerClass during static initialisation; the reference itself is not
// used afterwards.
[[maybe_unused]] const RkClassInfo& gTempTextureClass =
    RkClassInfo::registerClass(RenderTempTexture::sClassInfo, "sRender::TempTexture", &RkObject::sClassInfo,
                               sizeof(RenderTempTexture), 0, &RenderTempTexture::classNewInstance);
} // namespace

void RenderTempTexture::addProperties(RkPropertyList& list)
{
    // Every field is exposed read-only and unsaved, so tools can inspect entries without writing
    // them.
    list.add("mPoolName", RK_PT_STRING, &mPoolName, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mName", RK_PT_STRING, &mName, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addRef("mpTexture", &mpTexture, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("RefCount", RK_PT_S32, &mRefCount, this, RK_PA_READONLY | RK_PA_NOSAVE);
}

RenderTempTexturePool::~RenderTempTexturePool()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (u32 i = 0; i < mCount; ++i)
        empty(mEntries[i]);
    mCount = 0;
}

// Gives up the entry's own reference and clears the names so no lookup matches it. The slot stays
// inside mCount until compact().
void RenderTempTexturePool::empty(RenderTempTexture& entry)
{
    if (entry.mpTexture)
        entry.mpTexture->release();
    entry.mpTexture = nullptr;
    entry.mRefCount = 0;
    entry.mPoolName = "";
    entry.mName = "";
}

u32 RenderTempTexturePool::count() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mCount;
}

cTrans::Texture* RenderTempTexturePool::get(const char* pool, const char* name, u32 width, u32 height, u32 levels,
                                            RdFormat format, u32 flags)
{
    // Null names count as empty, matching what find() compares against.
    pool = pool ? pool : "";
    name = name ? name : "";
    std::lock_guard<std::mutex> lock(mLock);
    // (a) this pool and name, this description.
    for (u32 i = 0; i < mCount; ++i) {
        RenderTempTexture& e = mEntries[i];
        // describes() also requires a texture, so emptied entries never match here.
        if (e.mPoolName == pool && e.mName == name && e.describes(width, height, levels, format, flags)) {
            e.mpTexture->addRef();
            ++e.mRefCount;
            return e.mpTexture;
        }
    }
    // The first emptied entry is reused; otherwise the slot just past mCount is used.
    u32 slot = mCount;
    for (u32 i = 0; i < mCount && slot == mCount; ++i)
        if (!mEntries[i].mpTexture)
            slot = i; // emptied by a release since the last compaction
    // Reached only when all kEntries slots are in use and none has been emptied.
    if (slot == kEntries)
        return nullptr;
    // (b) a texture of this description in another pool, not yet listed under this one.
    cTrans::Texture* shared = nullptr;
    // Example: uBloom lists texture T as Work. A uBlur request with the same description gets T. A
    // second uBlur name with that description then finds T already listed under uBlur and falls
    // through to a new texture.
    for (u32 i = 0; i < mCount && !shared; ++i) {
        RenderTempTexture& e = mEntries[i];
        if (e.mPoolName == pool || !e.describes(width, height, levels, format, flags))
            continue;
        bool listedHere = false;
        for (u32 j = 0; j < mCount; ++j)
            listedHere = listedHere || (mEntries[j].mpTexture == e.mpTexture && mEntries[j].mPoolName == pool);
        if (!listedHere)
            shared = e.mpTexture;
    }
    // (c) a new one.
    cTrans::Texture* texture = shared;
    // A shared texture gets one more reference for the new entry; a created texture's initial
    // reference becomes the entry's.
    if (texture)
        texture->addRef(); // the new entry's own reference
    else if (!(texture = cTrans::Texture::create(mRegistry, width, height, levels, format, flags)))
        return nullptr;
    if (slot == mCount)
        ++mCount;
    RenderTempTexture& e = mEntries[slot];
    e.mPoolName = pool;
    e.mName = name;
    e.mpTexture = texture;
    e.mRefCount = 1;
    e.mWidth = width;
    e.mHeight = height;
    e.mLevels = levels;
    e.mFormat = format;
    e.mFlags = flags;
    // A fresh handout therefore leaves a new texture at refCount 2: the entry's reference and the
    // caller's.
    texture->addRef(); // the caller's
    return texture;
}

RenderTempTexture* RenderTempTexturePool::find(cTrans::Texture* texture, const char* pool, const char* name)
{
    for (u32 i = 0; i < mCount; ++i) {
        RenderTempTexture& e = mEntries[i];
        if (e.mpTexture == texture && e.mPoolName == (pool ? pool : "") && e.mName == (name ? name : ""))
            return &e;
    }
    return nullptr;
}

bool RenderTempTexturePool::release(cTrans::Texture* texture, const char* pool, const char* name)
{
    std::lock_guard<std::mutex> lock(mLock);
    RenderTempTexture* e = texture ? find(texture, pool, name) : nullptr;
    // A zero count means every handout has already come back; refusing here keeps the entry's own
    // reference from being released a second time.
    if (!e || e->mRefCount <= 0)
        return false;
    texture->release();
    // The last caller is back, so the entry's own reference goes too and the slot becomes free for
    // reuse.
    if (--e->mRefCount == 0)
        empty(*e);
    return true;
}

void RenderTempTexturePool::compact()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (u32 i = 0; i < mCount; ++i) {
        RenderTempTexture& e = mEntries[i];
        if (!e.mpTexture)
            continue;
        // Counts every entry that lists this texture, each holding one reference. Example: a
        // texture shared by two pools whose callers have all released has refCount 2 and two pool
        // references, so this entry is emptied. The other entry is emptied on its own turn, at
        // refCount 1 against one reference.
        s32 poolReferences = 0;
        for (u32 j = 0; j < mCount; ++j)
            poolReferences += mEntries[j].mpTexture == e.mpTexture;
        if (e.mpTexture->refCount() <= poolReferences)
            empty(e);
    }
    // Slides the kept entries forward in order, so mCount again counts the entries in use at the
    // front.
    u32 kept = 0;
    for (u32 i = 0; i < mCount; ++i) {
        if (!mEntries[i].mpTexture)
            continue;
        if (kept != i) {
            RenderTempTexture& to = mEntries[kept];
            RenderTempTexture& from = mEntries[i];
            to.mPoolName = from.mPoolName;
            to.mName = from.mName;
            to.mpTexture = from.mpTexture;
            to.mRefCount = from.mRefCount;
            to.mWidth = from.mWidth;
            to.mHeight = from.mHeight;
            to.mLevels = from.mLevels;
            to.mFormat = from.mFormat;
            to.mFlags = from.mFlags;
            // The source slot is cleared without a release, since its reference moved to the kept
            // slot along with the texture.
            from.mpTexture = nullptr;
            from.mRefCount = 0;
            from.mPoolName = "";
            from.mName = "";
        }
        ++kept;
    }
    mCount = kept;
}
