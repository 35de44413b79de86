#pragma once
// Named allocators. Each category of use owns one; the tools show their statistics.
#include <mutex>
#include <vector>

#include "foundation/object.h"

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

    // Takes the allocator's lock when its attributes ask for it. An allocator that is used
    // without its lock must stay on the thread that made it; anything else is a programming
    // error that would corrupt the heap, so it stops the program with the allocator's name.
    class Guard {
    public:
        explicit Guard(RkAllocator& allocator);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        RkAllocator& mAllocator;
        bool mLocked;
    };

    void noteUsed(s64 delta);

    u32 mUsedSize = 0;
    u32 mMaxUsedSize = 0;
    u32 mTotalSize = 0;
    bool mOwnsRegion = false;
    const char* mName;
    u16 mType;
    u16 mAttr;
    u32 mCreatorThread;
    std::recursive_mutex mLock;
};
