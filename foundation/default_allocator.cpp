#include "foundation/default_allocator.h"

#include "foundation/asan.h"
#include "platform/memory_region.h"

// Registered as a class but not creatable through the registry: there is exactly one.
RK_REGISTER_RECORD(RkDefaultAllocator, &RkAllocator::sClassInfo, 0, nullptr)

namespace {
constexpr size_t kPage = 4096;
// The block sits `prefix` bytes into its pages: at least 16, more when a larger alignment is
// asked for, since pages are only 4096-aligned. The 8 bytes before the block hold the prefix and
// the requested size.
size_t prefixFor(size_t alignment) { return alignment > 16 ? alignment : 16; }
size_t mappedBytes(size_t prefix, size_t size) { return (size + prefix + kPage - 1) / kPage * kPage; }

void storeWord(u8* at, u32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = u8(value >> (8 * i));
}

RK_NO_ASAN u32 loadWord(const u8* at)
{
    return u32(at[0]) | u32(at[1]) << 8 | u32(at[2]) << 16 | u32(at[3]) << 24;
}
} // namespace

RkDefaultAllocator::RkDefaultAllocator() : RkAllocator("Default", 0, RK_ALLOC_ALWAYS_LOCK | RK_ALLOC_PARALLEL_LOCK) {}

RkDefaultAllocator& rkDefaultAllocator()
{
    alignas(RkDefaultAllocator) static unsigned char storage[sizeof(RkDefaultAllocator)];
    static RkDefaultAllocator* instance = ::new (storage) RkDefaultAllocator;
    return *instance;
}

void* RkDefaultAllocator::alloc(size_t size, size_t alignment)
{
    if ((alignment & (alignment - 1)) || alignment > kPage || size > 0xFFFFFFFFu - kPage)
        return nullptr;
    size_t prefix = prefixFor(alignment);
    u8* page;
    {
        std::lock_guard<std::mutex> lock(processLock());
        page = static_cast<u8*>(platform::allocateRegion(mappedBytes(prefix, size)));
        if (!page)
            return nullptr;
        noteUsed(s64(size));
        mTotalSize += u32(size);
    }
    u8* block = page + prefix;
    storeWord(block - 8, u32(prefix));
    storeWord(block - 4, u32(size));
    RK_POISON(page, mappedBytes(prefix, size));
    RK_UNPOISON(block, size);
    RK_LEAK_ROOT(page, mappedBytes(prefix, size));
    return block;
}

void RkDefaultAllocator::free(void* p)
{
    if (!p)
        return;
    u8* block = static_cast<u8*>(p);
    u32 prefix = loadWord(block - 8);
    u32 size = loadWord(block - 4);
    u8* page = block - prefix;
    RK_UNPOISON(page, mappedBytes(prefix, size));
    RK_LEAK_UNROOT(page, mappedBytes(prefix, size));
    std::lock_guard<std::mutex> lock(processLock());
    platform::releaseRegion(page, mappedBytes(prefix, size));
    noteUsed(-s64(size));
    mTotalSize -= size;
}

size_t RkDefaultAllocator::getSize(void* p) { return p ? loadWord(static_cast<u8*>(p) - 4) : 0; }
