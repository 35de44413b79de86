#pragma once
// Named allocators. Each category of use owns one; the tools show their statistics.
#include <algorithm>
#include <mutex>
#include <vector>

#include "foundation/category.h"
#include "foundation/light_lock.h"
#include "foundation/object.h"
#include "platform/thread.h"

enum : u16 {
    RK_ALLOC_ALWAYS_LOCK = 0x02,   // lock around every operation
    RK_ALLOC_PARALLEL_LOCK = 0x04, // lock only while a parallel job dispatch runs
    RK_ALLOC_ZERO_FILL = 0x80,     // new blocks come zeroed
};

class RkAllocator : public RkObject {
    RK_ABSTRACT_CLASS(RkAllocator)
    RK_ALLOCATE_FROM(RkCategory::Default)

public:
    static constexpr u16 kMaxType = 6;

    ~RkAllocator() override;

    // At least `size` bytes aligned to `alignment` (a power of two; below 16 counts as 16), or null.
    virtual void* alloc(size_t size, size_t alignment) = 0;
    virtual void free(void* p) = 0;
    // The size that was asked for when the block was made.
    virtual size_t getSize(void* p) = 0;
    // True when `p` lies in memory this allocator manages.
    virtual bool owns(const void* p) const = 0;
    void addProperties(RkPropertyList& list) override;

    const char* name() const { return mName; }
    u16 type() const { return mType; }
    u16 attr() const { return mAttr; }
    void setAttr(u16 attr) { mAttr = attr; }
    u32 usedSize() const { return mUsedSize; }
    u32 maxUsedSize() const { return mMaxUsedSize; }
    u32 totalSize() const { return mTotalSize; }
    u32 availableSize() const { return mTotalSize - mUsedSize; }

    // The allocator table, for tools: a snapshot taken under the process-wide allocator lock.
    static std::vector<RkAllocator*> all();
    static RkAllocator* findByName(const char* name);
    // Serialises the allocator table and every page call.
    static std::mutex& processLock();

protected:
    RkAllocator(const char* name, u16 type, u16 attr);

    // The calling thread's id, kept per thread so that the unlocked check costs no call.
    static u32 currentThread()
    {
        static constexpr u32 kUnknown = 0;
        u32 id = tThreadId;
        return id != kUnknown ? id : (tThreadId = platform::currentThreadId());
    }
    [[noreturn]] void usedByForeignThread() const;
    static inline thread_local u32 tThreadId = 0;

    // Takes the allocator's lock when its attributes ask for it. An allocator that is used
    // without its lock must stay on the thread that made it; anything else is a programming
    // error that would corrupt the heap, so it stops the program with the allocator's name.
    // Inline: it is paid on every allocation and release.
    class Guard {
    public:
        explicit Guard(RkAllocator& allocator) : mAllocator(allocator)
        {
            u16 attr = allocator.mAttr;
            mLocked = (attr & RK_ALLOC_ALWAYS_LOCK) || ((attr & RK_ALLOC_PARALLEL_LOCK) && gRkParallelAllocators.load());
            if (mLocked)
                allocator.mLock.lock();
            else if (currentThread() != allocator.mCreatorThread)
                allocator.usedByForeignThread();
        }
        ~Guard()
        {
            if (mLocked)
                mAllocator.mLock.unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        RkAllocator& mAllocator;
        bool mLocked;
    };

    void noteUsed(s64 delta)
    {
        mUsedSize = u32(s64(mUsedSize) + delta);
        mMaxUsedSize = std::max(mMaxUsedSize, mUsedSize);
    }
    void noteReleased(u32 bytes) { mUsedSize -= bytes; }

    u32 mUsedSize = 0;
    u32 mMaxUsedSize = 0;
    u32 mTotalSize = 0;
    bool mOwnsRegion = false;
    const char* mName;
    u16 mType;
    u16 mAttr;
    u32 mCreatorThread;
    RkLightLock mLock; // never taken twice: no allocator calls another while it holds its lock
};
