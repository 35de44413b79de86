#pragma once
// Temporary textures shared under pool and entry names. A request names its pool (usually the
// caller's class) and a name; a texture of the same description listed under another pool is
// shared rather than made again, but never two names of one pool. Every texture handed out
// carries one reference for the caller, which releaseTempTexture gives back; the pool keeps one
// of its own per entry.
#include <mutex>

#include "foundation/string.h"
#include "render/commands/trans_texture.h"

// One pool entry ("sRender::TempTexture" in the class registry).
class RenderTempTexture : public RkObject {
    RK_CLASS(RenderTempTexture)

public:
    RkString mPoolName;
    RkString mName;
    cTrans::Texture* mpTexture = nullptr;
    s32 mRefCount = 0; // references handed out and not yet given back

    // The description the texture was asked with.
    u32 mWidth = 0, mHeight = 0, mLevels = 0, mFlags = 0;
    RdFormat mFormat = RdFormat::Unknown;

    bool describes(u32 width, u32 height, u32 levels, RdFormat format, u32 flags) const
    {
        return mpTexture && mWidth == width && mHeight == height && mLevels == levels && mFormat == format &&
               mFlags == flags;
    }
    void addProperties(RkPropertyList& list) override;
};

class RenderTempTexturePool {
public:
    static constexpr u32 kEntries = 256;

    explicit RenderTempTexturePool(TransElementRegistry& registry) : mRegistry(registry) {}
    // Gives back the pool's references; textures still handed out live on with their holders.
    ~RenderTempTexturePool();
    RenderTempTexturePool(const RenderTempTexturePool&) = delete;
    RenderTempTexturePool& operator=(const RenderTempTexturePool&) = delete;

    // A texture with one reference for the caller, or null when all entries are taken or the
    // texture cannot be made. A pool and name that already hold a texture of another description
    // get a second entry, so every texture handed out is given back against its own entry.
    cTrans::Texture* get(const char* pool, const char* name, u32 width, u32 height, u32 levels, RdFormat format,
                         u32 flags);
    // Gives one reference back; false when no entry of this pool and name holds the texture.
    bool release(cTrans::Texture* texture, const char* pool, const char* name);
    // Entries whose texture nobody but the pool holds any more are emptied; the rest close up.
    void compact();

    u32 count() const;
    RenderTempTexture* entries() { return mEntries; }

private:
    RenderTempTexture* find(cTrans::Texture* texture, const char* pool, const char* name);
    void empty(RenderTempTexture& entry);

    TransElementRegistry& mRegistry;
    mutable std::mutex mLock;
    RenderTempTexture mEntries[kEntries];
    u32 mCount = 0; // entries in use, at the front
};
