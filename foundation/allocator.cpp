/*
 * Keeps a process-wide table of every live allocator, and a table that redirects each category to
 * an allocator. A constructor registers itself under the table lock. A destructor removes its
 * entry by moving the last entry into the gap, then clears any category that still names it.
 * rkCategory falls back to the default allocator for a category with no entry. rkFreeAnywhere
 * finds a block's owner by asking each registered allocator other than the default, and frees
 * through the default when none claims the block.
 */
#include "foundation/allocator.h"

#include <algorithm>
#include <cstring>

#include "foundation/default_allocator.h"
#include "foundation/fatal.h"
#include "foundation/property.h"
#include "platform/thread.h"

RK_REGISTER_ABSTRACT_CLASS(RkAllocator, RkObject)

std::atomic<bool> gRkParallelAllocators{false};
std::atomic<bool> gRkParallelSystems{false};

namespace {

// entries[0 .. count) are the live allocators, in no fixed order; the array holds at most 1024.
struct AllocatorTable {
    std::mutex lock;
    RkAllocator* entries[1024] = {};
    u32 count = 0;
};

// Never destroyed: objects may be freed from static destructors after main returns.
AllocatorTable& table()
{
    // Placement new into static storage means no destructor runs at exit. The function-local
    // static makes the first construction thread-safe.
    alignas(AllocatorTable) static unsigned char storage[sizeof(AllocatorTable)];
    static AllocatorTable* instance = new (storage) AllocatorTable;
    return *instance;
}

// Static storage, so every slot starts null, which rkCategory reads as the default allocator.
std::atomic<RkAllocator*> gCategories[size_t(RkCategory::Count)];

} // namespace

// The same mutex that guards the allocator table.
std::mutex& RkAllocator::processLock() { return table().lock; }

RkAllocator::RkAllocator(const char* name, u16 type, u16 attr)
    : mName(name), mType(type), mAttr(attr), mCreatorThread(platform::currentThreadId())
{
    AllocatorTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    // Full at 1024 entries: a 1025th live allocator stops the program instead of registering.
    if (t.count == std::size(t.entries))
        rkFatal("Too many allocators (%u); cannot register \"%s\".", t.count, name);
    t.entries[t.count++] = this;
}

RkAllocator::~RkAllocator()
{
    AllocatorTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    for (u32 i = 0; i < t.count; ++i) {
        if (t.entries[i] == this) {
            // Swap-remove. With count 3, removing entry 0 moves entry 2 into slot 0, sets count to
            // 2 and nulls slot 2.
            t.entries[i] = t.entries[--t.count];
            t.entries[t.count] = nullptr;
            break;
        }
    }
    // Clears only slots that still hold this allocator. A failed exchange writes the current value
    // into self, so self is reset on each pass.
    for (auto& category : gCategories) {
        RkAllocator* self = this;
        category.compare_exchange_strong(self, nullptr);
    }
}

std::vector<RkAllocator*> RkAllocator::all()
{
    AllocatorTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    // A copy: the allocators may be destroyed after the lock is released.
    return std::vector<RkAllocator*>(t.entries, t.entries + t.count);
}

RkAllocator* RkAllocator::findByName(const char* name)
{
    // Returns the first match in table order, which removals reorder. Allocators with a null name
    // are skipped.
    for (RkAllocator* a : all())
        if (a->mName && std::strcmp(a->mName, name) == 0)
            return a;
    return nullptr;
}

void RkAllocator::usedByForeignThread() const
{
    rkFatal("Allocator \"%s\" was used by another thread without its lock.", mName);
}

RkAllocator* rkCategory(RkCategory category)
{
    // Acquire pairs with the release store in rkSetCategory.
    RkAllocator* a = gCategories[size_t(category)].load(std::memory_order_acquire);
    return a ? a : &rkDefaultAllocator();
}

void rkSetCategory(RkCategory category, RkAllocator* allocator)
{
    // The two excluded categories keep a null slot, so they always resolve to the default
    // allocator. Storing null for any other category restores the default.
    if (category != RkCategory::Default && category != RkCategory::Collada)
        gCategories[size_t(category)].store(allocator, std::memory_order_release);
}

void* rkCategoryAlloc(RkCategory category, size_t size, size_t alignment)
{
    return rkCategory(category)->alloc(size, alignment);
}

void rkFreeAnywhere(void* p)
{
    if (!p)
        return;
    RkAllocator* owner = nullptr;
    {
        AllocatorTable& t = table();
        std::lock_guard<std::mutex> lock(t.lock);
        // The default allocator is skipped because it is the fallback. The first allocator whose
        // owns() accepts the pointer wins, and owns() runs under the table lock.
        for (u32 i = 0; i < t.count && !owner; ++i)
            if (t.entries[i] != &rkDefaultAllocator() && t.entries[i]->owns(p))
                owner = t.entries[i];
    }
    (owner ? owner : &rkDefaultAllocator())->free(p);
}

void RkAllocator::addProperties(RkPropertyList& list)
{
    list.add("mName", RK_PT_CSTRING, &mName, this, RK_PA_READONLY);
    list.add("mType", RK_PT_U16, &mType, this, RK_PA_READONLY);
    list.add("mAttr", RK_PT_U16, &mAttr, this);
    list.add("mTotalSize", RK_PT_U32, &mTotalSize, this, RK_PA_READONLY);
    list.add("mUsedSize", RK_PT_U32, &mUsedSize, this, RK_PA_READONLY);
    list.add("mMaxUsedSize", RK_PT_U32, &mMaxUsedSize, this, RK_PA_READONLY);
    // Each computed entry is read-only, is not saved, and has no setter.
    auto computed = [&](const char* name, RkProperty::Getter get) {
        list.addAccessor(name, RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this, get, nullptr);
    };
    computed("Total", [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<RkAllocator*>(o)->mTotalSize; });
    computed("Used", [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<RkAllocator*>(o)->mUsedSize; });
    // Unsigned subtraction: a total of 1000 and used of 300 give 700.
    computed("Avail", [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<RkAllocator*>(o)->availableSize(); });
    computed("Map", [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<RkAllocator*>(o)->mUsedSize; });
}
