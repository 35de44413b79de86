/*
 * Implements a fixed-size block pool over one platform region. The blocks come first, followed by
 * an array used as a stack of pointers to the free ones, with mEmptyPt counting the entries on it.
 * alloc pops and free pushes under the allocator's guard, and the asan macros poison blocks while
 * they are free. The region is taken under the process lock and released in the destructor.
 */
#include "foundation/block_allocator.h"

#include "foundation/asan.h"
#include "foundation/fatal.h"
#include "foundation/property.h"
#include "platform/memory_region.h"

RK_REGISTER_CLASS(RkBlockAllocator, RkAllocator)

RkBlockAllocator::RkBlockAllocator() : RkAllocator("", 0, RK_ALLOC_PARALLEL_LOCK) {}

RkBlockAllocator::RkBlockAllocator(const char* name, u32 blockSize, u32 blockCount)
    : RkAllocator(name, 0, RK_ALLOC_PARALLEL_LOCK)
{
    // For example, 20 becomes 32 and 16 stays 16.
    blockSize = (blockSize + 15) & ~15u; // every block stays 16-byte aligned
    u64 bytes = u64(blockSize) * blockCount;
    // The total must fit mTotalSize's 32 bits. Leaving early keeps an empty pool, whose alloc
    // returns null.
    if (blockSize == 0 || blockCount == 0 || bytes > 0xFFFFFFFFu)
        return;
    mRegionBytes = size_t(bytes) + size_t(blockCount) * sizeof(u8*);
    {
        std::lock_guard<std::mutex> lock(processLock());
        mBase = static_cast<u8*>(platform::allocateRegion(mRegionBytes));
    }
    if (!mBase)
        return;
    mOwnsRegion = true;
    mBlockSize = blockSize;
    mBlockNum = blockCount;
    mTotalSize = u32(bytes);
    mStack = reinterpret_cast<u8**>(mBase + bytes);
    for (u32 i = 0; i < blockCount; ++i)
        mStack[i] = mBase + size_t(blockCount - 1 - i) * blockSize; // lowest address on top
    mEmptyPt = blockCount;
    RK_POISON(mBase, bytes);
    RK_LEAK_ROOT(mBase, mRegionBytes);
}

RkBlockAllocator::~RkBlockAllocator()
{
    if (mBase && mOwnsRegion) {
        RK_UNPOISON(mBase, mRegionBytes);
        RK_LEAK_UNROOT(mBase, mRegionBytes);
        std::lock_guard<std::mutex> lock(processLock());
        platform::releaseRegion(mBase, mRegionBytes);
    }
}

void* RkBlockAllocator::alloc(size_t size, size_t alignment)
{
    // Sizes larger than a block, or alignments above the blocks' 16, are refused before locking.
    if (size > mBlockSize || alignment > 16)
        return nullptr;
    Guard guard(*this);
    if (mEmptyPt == 0)
        return nullptr;
    u8* block = mStack[--mEmptyPt];
    noteUsed(mBlockSize);
    // Only the requested bytes are unpoisoned; the rest of the block stays marked.
    RK_UNPOISON(block, size);
    return block;
}

void RkBlockAllocator::free(void* p)
{
    if (!p)
        return;
    u8* block = static_cast<u8*>(p);
    // An address inside the pool but not at a block start is as fatal as one outside it.
    if (!owns(p) || (block - mBase) % mBlockSize)
        rkFatal("Pool \"%s\" was asked to free %p, which it does not hold.", mName, p);
    Guard guard(*this);
    // A full stack here means there have been more frees than allocations.
    if (mEmptyPt == mBlockNum)
        rkFatal("Pool \"%s\" freed more blocks than it has.", mName);
    mStack[mEmptyPt++] = block;
    noteUsed(-s64(mBlockSize));
    RK_POISON(block, mBlockSize);
}

size_t RkBlockAllocator::getSize(void*) { return mBlockSize; }

bool RkBlockAllocator::owns(const void* p) const
{
    auto address = static_cast<const u8*>(p);
    return mBase && address >= mBase && address < mBase + mTotalSize;
}

void RkBlockAllocator::addProperties(RkPropertyList& list)
{
    RkAllocator::addProperties(list);
    list.add("mBlockNum", RK_PT_U32, &mBlockNum, this, RK_PA_READONLY);
    list.add("mBlockSize", RK_PT_U32, &mBlockSize, this, RK_PA_READONLY);
    list.add("mEmptyPt", RK_PT_U32, &mEmptyPt, this, RK_PA_READONLY);
}
