#pragma once
// A piece of data read from disk: identified by class and path, shared by everyone who asks for
// the same pair, kept alive by a reference count that the resource system manages.
#include <atomic>

#include "foundation/object.h"

class RkStream;

class cResource : public RkObject {
    RK_ABSTRACT_CLASS(cResource)
    RK_ALLOCATE_FROM(RkCategory::Resource)

public:
    static constexpr size_t kMaxPath = 64; // including the terminating zero

    enum : u32 {
        ATTR_NATIVE = 0x10,    // under the native folder instead of the resource folder
        ATTR_CACHED = 0x40,
        ATTR_ARCHIVED = 0x80,  // made for an archive entry
        ATTR_FLAT_PATH = 0x100,
        ATTR_SERIAL = 0x200,
        ATTR_MARK = 0x800,
    };
    enum : u16 {
        STATE_READY = 0x01,
        STATE_FAILED = 0x10,
        STATE_BOUND = 0x20,
        STATE_CANCELLED = 0x40,
    };

    ~cResource() override = default;

    // Last-write time of the file (seconds since 1970), 0 when there is none.
    virtual s64 getFileTime(const char* path);
    virtual const char* getExtension() const = 0;
    virtual bool create() { return false; }
    // Reads the content from a stream positioned at the start of the file or archive entry.
    virtual bool load(RkStream& stream) = 0;
    virtual bool save(RkStream&) { return false; }
    virtual bool convert(RkStream&) { return false; }
    // Drops the content and releases every resource it holds.
    virtual void unload() {}

    void addProperties(RkPropertyList& list) override;

    const char* path() const { return mPath; }
    u64 id() const { return mID; }
    u16 state() const { return mState.load(std::memory_order_acquire); }
    // State bits are set from several threads: setting never loses another thread's bit.
    void addState(u16 bits) { mState.fetch_or(bits, std::memory_order_acq_rel); }
    void clearState(u16 bits) { mState.fetch_and(u16(~bits), std::memory_order_acq_rel); }
    // A background load has finished, one way or the other.
    bool isFinished() const { return state() & (STATE_READY | STATE_FAILED); }
    bool isReady() const { return state() & STATE_READY; }
    u32 quality() const { return mQuality; }
    s32 refCount() const { return mRefCount; }

    char mPath[kMaxPath] = {};
    s32 mRefCount = 1;
    u32 mAttr = 0;
    u32 mSize = 0;
    u64 mID = 0;

protected:
    cResource() = default;

private:
    friend class sResource;
    std::atomic<u16> mState{0};
    u16 mQuality = 2;
};
