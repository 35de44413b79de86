#pragma once
// Device objects. Each backend derives from these; the CPU side (sizes, storage, locks) is
// shared, so that both backends lock, read back and refuse bad calls alike.
//
// Objects are reference counted: creation returns one reference, `release` drops one, and the
// device holds its own reference on everything bound to it. Creation, locks and release work on
// any thread; the backend does its driver work on the thread that holds the device.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "render/device/device_result.h"
#include "render/device/device_types.h"

class RdTexture;

// Shared by a device and its objects: what is alive, for the rule that a reset needs every
// default-pool object released first.
struct RdResourceCounts {
    std::atomic<s32> live{0};
    std::atomic<s32> liveDefaultPool{0};
};

class RdResource {
public:
    RdResource(const RdResource&) = delete;
    RdResource& operator=(const RdResource&) = delete;

    void addRef() { mRefTarget->mRefs.fetch_add(1, std::memory_order_relaxed); }
    void release();
    s32 refCount() const { return mRefTarget->mRefs.load(std::memory_order_relaxed); }

    RdResourceType type() const { return mType; }
    RdPool pool() const { return mPool; }
    u32 usage() const { return mUsage; }

protected:
    RdResource(RdResourceType type, RdPool pool, u32 usage, RdResourceCounts* counts);
    // A part of another object (a texture's level): references go to the owner.
    RdResource(RdResourceType type, RdResource* owner);
    virtual ~RdResource();
    // Runs when the last reference goes; the backend may defer its driver work.
    virtual void destroy() { delete this; }

private:
    std::atomic<s32> mRefs{1};
    RdResource* mRefTarget;
    RdResourceCounts* mCounts;
    RdResourceType mType;
    RdPool mPool;
    u32 mUsage;
};

// Zero-filled CPU storage that reports a failed allocation instead of throwing.
class RdStorage {
public:
    bool allocate(u64 bytes);
    u8* data() const { return mData.get(); }
    u64 size() const { return mSize; }

private:
    std::unique_ptr<u8[]> mData;
    u64 mSize = 0;
};

// A vertex or index buffer with a CPU copy: locks write the copy, the backend uploads the range
// written since it last looked.
class RdBuffer : public RdResource {
public:
    u32 size() const { return mSize; }
    RdFormat indexFormat() const { return mIndexFormat; } // Unknown for vertex buffers
    u32 indexSize() const { return mIndexFormat == RdFormat::Index32 ? 4 : 2; }
    bool dynamic() const { return usage() & RD_USAGE_DYNAMIC; }

    // `bytes` 0 locks to the end. A second lock while locked, or a range outside the buffer, is
    // an invalid call and returns no pointer.
    RdResult lock(u32 offset, u32 bytes, u32 flags, void** out);
    RdResult unlock();
    bool locked() const;

    // Backend side: the range written since the last call (false when none), and whether the
    // writer discarded the old contents. hasWritten is the cheap question asked before each draw.
    bool takeWritten(u32* begin, u32* end, bool* discarded);
    bool hasWritten() const { return mHasWritten.load(std::memory_order_acquire); }
    const u8* contents() const { return mStorage.data(); }
    u8* contents() { return mStorage.data(); }

protected:
    RdBuffer(RdResourceType type, u32 size, u32 usage, RdPool pool, RdFormat indexFormat,
             RdResourceCounts* counts);
    // False when the storage could not be had.
    bool allocate() { return mStorage.allocate(mSize); }

private:
    mutable std::mutex mMutex;
    RdStorage mStorage;
    u32 mSize;
    RdFormat mIndexFormat;
    bool mLocked = false;
    bool mDiscarded = false;
    u32 mWrittenBegin = ~0u, mWrittenEnd = 0;
    u32 mLockBegin = 0, mLockEnd = 0;
    bool mLockWrites = false;
    std::atomic<bool> mHasWritten{false};
};

// A colour, depth or stencil image: a standalone render target or depth surface, the back
// buffer, or one level (and face) of a texture.
class RdSurface : public RdResource {
public:
    u32 width() const { return mWidth; }
    u32 height() const { return mHeight; }
    RdFormat format() const { return mFormat; }
    u32 samples() const { return mSamples; } // 0: not multisampled
    u32 quality() const { return mQuality; }
    RdTexture* texture() const { return mTexture; } // null for a standalone surface
    u32 level() const { return mLevel; }
    RdCubeFace face() const { return mFace; }
    bool isDepth() const;

    // Locks the image's CPU copy; an invalid call when it has none (render targets on a GPU).
    RdResult lockRect(RdLockedRect* out, u32 flags);
    RdResult unlock();
    // The CPU copy (null when there is none); standalone surfaces only have one on the null
    // backend, texture levels whenever their texture has one.
    u8* contents() const;
    u32 pitch() const;

protected:
    // Standalone.
    RdSurface(u32 width, u32 height, RdFormat format, u32 samples, u32 quality, u32 usage,
              RdResourceCounts* counts, bool withStorage);
    bool allocate();
    friend class RdTexture;
    // A level of a texture.
    RdSurface(RdTexture* texture, RdCubeFace face, u32 level, u32 width, u32 height);

private:
    u32 mWidth, mHeight;
    RdFormat mFormat;
    u32 mSamples = 0, mQuality = 0;
    RdTexture* mTexture = nullptr;
    u32 mLevel = 0;
    RdCubeFace mFace = RdCubeFace::PositiveX;
    bool mWithStorage = false;
    bool mLocked = false;
    RdStorage mStorage;
};

// 2D, cube or volume texture with its level surfaces. Lockable textures (every pool but render
// and depth targets in the default pool) keep a CPU copy of every level.
class RdTexture : public RdResource {
public:
    u32 width() const { return mWidth; }
    u32 height() const { return mHeight; }
    u32 depth() const { return mDepth; }
    u32 levelCount() const { return mLevels; }
    u32 faceCount() const { return type() == RdResourceType::CubeTexture ? 6 : 1; }
    RdFormat format() const { return mFormat; }
    const RdFormatInfo& formatInfo() const { return *mInfo; }
    bool lockable() const { return mLockable; }

    // Borrowed: valid while the texture lives (references taken on it go to the texture).
    RdSurface* surface(u32 level, RdCubeFace face = RdCubeFace::PositiveX) const;
    RdLevelLayout levelLayout(u32 level) const;

    RdResult lockRect(u32 level, RdLockedRect* out, u32 flags, RdCubeFace face = RdCubeFace::PositiveX);
    RdResult lockBox(u32 level, RdLockedBox* out, u32 flags);
    RdResult unlock(u32 level, RdCubeFace face = RdCubeFace::PositiveX);

    // Backend side: the CPU copy of one level (null when not lockable), and which levels of each
    // face were written and unlocked since the last call (bit = level); false when none.
    u8* levelContents(u32 level, RdCubeFace face = RdCubeFace::PositiveX) const;
    bool takeWrittenLevels(u16 written[6]);
    bool hasWritten() const { return mHasWritten.load(std::memory_order_acquire); }
    // Marks every level written, so that a backend that lost its copy uploads it all again.
    void markAllWritten();

protected:
    RdTexture(RdResourceType type, u32 width, u32 height, u32 depth, u32 levels, u32 usage,
              RdFormat format, RdPool pool, RdResourceCounts* counts, bool withStorage);
    ~RdTexture() override;
    // False when the storage could not be had.
    bool allocate();

private:
    RdResult lockLevel(u32 level, RdCubeFace face, u32 flags, u8** bits);

    u32 mWidth, mHeight, mDepth, mLevels;
    RdFormat mFormat;
    const RdFormatInfo* mInfo;
    bool mLockable;
    RdStorage mStorage;
    std::vector<u64> mLevelOffsets; // face-major, like the surfaces
    std::vector<std::unique_ptr<RdSurface>> mSurfaces;
    std::mutex mMutex;
    u16 mLocked[6] = {};
    u16 mWritten[6] = {};
    std::atomic<bool> mHasWritten{false};
};

class RdVertexDeclaration : public RdResource {
public:
    const std::vector<RdVertexElement>& elements() const { return mElements; }

protected:
    RdVertexDeclaration(std::vector<RdVertexElement> elements, RdResourceCounts* counts);

private:
    std::vector<RdVertexElement> mElements;
};

enum class RdShaderStage : u8 { Vertex, Pixel };

// Shader source text (GLSL 4.50; see render/shader_interface.h for what the device provides).
class RdShader : public RdResource {
public:
    RdShaderStage stage() const { return mStage; }
    const std::string& source() const { return mSource; }
    u32 id() const { return mId; } // unique among the shaders of a process

protected:
    RdShader(RdShaderStage stage, std::string source, RdResourceCounts* counts);

private:
    RdShaderStage mStage;
    std::string mSource;
    u32 mId;
};

class RdQuery : public RdResource {
public:
    RdQueryType queryType() const { return mQueryType; }

protected:
    RdQuery(RdQueryType type, RdResourceCounts* counts);

private:
    RdQueryType mQueryType;
};

// Checks shared by the backends' create calls.
RdResult rdValidateDeclaration(const RdVertexElement* elements, u32 count);
RdResult rdValidateTexture(RdResourceType type, u32 width, u32 height, u32 depth, u32* levels,
                           u32 usage, RdFormat format, RdPool pool, u32 maxSize);
RdResult rdValidateBuffer(u32 size, u32 usage, RdPool pool);
