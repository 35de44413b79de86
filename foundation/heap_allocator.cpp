#include "foundation/heap_allocator.h"

#include <bit>
#include <cstring>

#include "foundation/asan.h"
#include "foundation/fatal.h"
#include "foundation/property.h"
#include "platform/memory_region.h"

RK_REGISTER_CLASS(RkHeapAllocator, RkAllocator)

struct RkHeapAllocator::Block {
    u32 prevBlock; // physically preceding block
    u32 nextBlock; // physically following block
    u32 prevFree;  // free-list links; prevFree is kNull when not listed
    u32 nextFree;
    u32 usedUnits; // padding + header + payload, in units
    u32 freeUnits; // units of free tail after the used part
    u16 pad;       // bytes from the block's raw start to the header
    u16 slack;     // usedUnits * 16 - requested size
    u32 counter;
};


RkHeapAllocator::RkHeapAllocator() : RkAllocator("", 0, RK_ALLOC_PARALLEL_LOCK)
{
    static_assert(sizeof(Block) == kHeaderSize);
}

RK_NO_ASAN RkHeapAllocator::RkHeapAllocator(u16 type, const char* name, u32 regionSize)
    : RkAllocator(name, type, RK_ALLOC_PARALLEL_LOCK)
{
    regionSize &= ~(kUnit - 1);
    mTotalSize = regionSize;
    if (type > kMaxType || regionSize < 2 * kHeaderSize || regionSize >= kHeadRef)
        return;
    {
        std::lock_guard<std::mutex> lock(processLock());
        mBase = static_cast<u8*>(platform::allocateRegion(regionSize));
    }
    if (!mBase)
        return;
    mOwnsRegion = true;

    Block* first = at(0);
    *first = Block{kNull, kNull, kNull, kNull, 2, (regionSize - kHeaderSize) / kUnit, 0, 0, 0};
    for (u32 i = 0; i < kHeadCount; ++i)
        *at(kHeadRef + i) = Block{kNull, kNull, kNull, kNull, 0, 0, 0, 0, 0};
    for (u32 i = 0; i + 1 < kHeadCount; ++i) {
        at(kHeadRef + i)->nextFree = kHeadRef + i + 1;
        at(kHeadRef + i + 1)->prevFree = kHeadRef + i;
    }
    // The whole region starts out in the last class, whatever its size.
    insertAfter(at(kHeadRef + kClassCount - 1), first);
    RK_POISON(mBase, regionSize);
    RK_LEAK_ROOT(mBase, regionSize);
}

RkHeapAllocator::~RkHeapAllocator()
{
    if (mBase && mOwnsRegion) {
        RK_UNPOISON(mBase, mTotalSize); // the addresses may be handed out again by the kernel
        RK_LEAK_UNROOT(mBase, mTotalSize);
        std::lock_guard<std::mutex> lock(processLock());
        platform::releaseRegion(mBase, mTotalSize);
    }
}

RkHeapAllocator::Block* RkHeapAllocator::at(u32 ref) const
{
    if (ref == kNull)
        return nullptr;
    if (ref >= kHeadRef)
        return reinterpret_cast<Block*>(const_cast<unsigned char*>(mHeadStorage) + (ref - kHeadRef) * kHeaderSize);
    return reinterpret_cast<Block*>(mBase + ref);
}

u32 RkHeapAllocator::refOf(const Block* block) const
{
    if (!block)
        return kNull;
    if (isHead(block))
        return kHeadRef + u32((reinterpret_cast<const unsigned char*>(block) - mHeadStorage) / kHeaderSize);
    return u32(reinterpret_cast<const u8*>(block) - mBase);
}

bool RkHeapAllocator::isHead(const Block* block) const
{
    auto p = reinterpret_cast<const unsigned char*>(block);
    return p >= mHeadStorage && p < mHeadStorage + sizeof mHeadStorage;
}

RK_NO_ASAN u32 RkHeapAllocator::rawStart(const Block* block) const { return refOf(block) - block->pad; }

u32 RkHeapAllocator::sizeClass(u32 units) { return units < 65536 ? u32(std::bit_width(units)) - 1 : 16; }

bool RkHeapAllocator::owns(const void* p) const
{
    auto address = static_cast<const u8*>(p);
    return mBase && address >= mBase && address < mBase + mTotalSize;
}

RK_NO_ASAN void RkHeapAllocator::insertAfter(Block* node, Block* block)
{
    Block* after = at(node->nextFree);
    block->prevFree = refOf(node);
    block->nextFree = node->nextFree;
    node->nextFree = refOf(block);
    after->prevFree = refOf(block);
}

RK_NO_ASAN void RkHeapAllocator::unlinkFree(Block* block)
{
    if (block->prevFree == kNull)
        return;
    at(block->prevFree)->nextFree = block->nextFree;
    at(block->nextFree)->prevFree = block->prevFree;
    block->prevFree = kNull;
    block->nextFree = kNull;
}

RK_NO_ASAN void RkHeapAllocator::insertFree(Block* block)
{
    u32 c = sizeClass(block->freeUnits);
    Block* headC = at(kHeadRef + c);
    Block* headNext = at(kHeadRef + c + 1);
    if (c <= 4) {
        insertAfter(at(headNext->prevFree), block); // end of the class, in order of insertion
        return;
    }
    // Larger classes stay in ascending address order, so first fit prefers low addresses.
    Block* node = at(headNext->prevFree);
    while (node != headC && node > block)
        node = at(node->prevFree);
    insertAfter(node, block);
}

RK_NO_ASAN void* RkHeapAllocator::alloc(size_t size, size_t alignment)
{
    if (alignment < kUnit)
        alignment = kUnit;
    // Requests that could wrap the unit arithmetic or need more padding than the header can
    // record are refused rather than corrupting the heap.
    if (!mBase || (alignment & (alignment - 1)) || alignment > kMaxAlignment || size > mTotalSize)
        return nullptr;
    u32 units = u32((size + alignment + kHeaderSize + kUnit - 1) / kUnit);

    u8* result;
    {
        Guard guard(*this);
        Block* end = at(kHeadRef + kClassCount);
        Block* found = nullptr;
        for (Block* node = at(at(kHeadRef + sizeClass(units))->nextFree); node != end; node = at(node->nextFree)) {
            if (!isHead(node) && node->freeUnits >= units) {
                found = node;
                break;
            }
        }
        if (!found)
            return nullptr;

        uintptr_t raw = uintptr_t(mBase) + rawStart(found) + found->usedUnits * kUnit;
        uintptr_t header = ((raw + kHeaderSize + alignment - 1) & ~uintptr_t(alignment - 1)) - kHeaderSize;
        Block* block = reinterpret_cast<Block*>(header);
        Block* following = at(found->nextBlock);
        *block = Block{refOf(found), found->nextBlock, kNull, kNull, units, found->freeUnits - units,
                       u16(header - raw), u16(units * kUnit - size), 0};
        if (following)
            following->prevBlock = refOf(block);
        found->nextBlock = refOf(block);
        found->freeUnits = 0;
        unlinkFree(found);
        if (block->freeUnits)
            insertFree(block);
        noteUsed(units * kUnit);
        result = reinterpret_cast<u8*>(header + kHeaderSize);
        RK_UNPOISON(result, size);
    }
    if (mAttr & RK_ALLOC_ZERO_FILL)
        std::memset(result, 0, size);
    return result;
}

RK_NO_ASAN void RkHeapAllocator::free(void* p)
{
    if (!p)
        return;
    if (!owns(p) || (static_cast<u8*>(p) - mBase) < ptrdiff_t(2 * kHeaderSize))
        rkFatal("Heap \"%s\" was asked to free %p, which it does not hold.", mName, p);
    Guard guard(*this);
    Block* block = at(u32(static_cast<u8*>(p) - mBase) - kHeaderSize);
    if (block->prevBlock == kNull) // released already: it has become part of a free tail
        return;
    noteUsed(-s64(block->usedUnits) * kUnit);

    Block* previous = at(block->prevBlock);
    Block* following = at(block->nextBlock);
    u32 raw = rawStart(block);
    u32 extentUnits = block->usedUnits + block->freeUnits;
    previous->freeUnits += extentUnits;
    previous->nextBlock = block->nextBlock;
    if (following)
        following->prevBlock = refOf(previous);
    unlinkFree(block);
    unlinkFree(previous);
    insertFree(previous);
    block->prevBlock = kNull;
    RK_POISON(mBase + raw, size_t(extentUnits) * kUnit);
}

RK_NO_ASAN size_t RkHeapAllocator::getSize(void* p)
{
    if (!p || !owns(p))
        return 0;
    const Block* block = reinterpret_cast<const Block*>(static_cast<u8*>(p) - kHeaderSize);
    return size_t(block->usedUnits) * kUnit - block->slack;
}

RK_NO_ASAN u32 RkHeapAllocator::firstBlockFreeUnits() const { return mBase ? at(0)->freeUnits : 0; }

RK_NO_ASAN u32 RkHeapAllocator::blockCount() const
{
    u32 count = 0;
    for (const Block* b = mBase ? at(0) : nullptr; b; b = at(b->nextBlock))
        ++count;
    return count;
}

RK_NO_ASAN bool RkHeapAllocator::checkIntegrity(std::string* why) const
{
    auto fail = [why](std::string text) {
        if (why)
            *why = std::move(text);
        return false;
    };
    if (!mBase)
        return true;

    u64 usedBytes = 0;
    u32 listedExpected = 0;
    const Block* previous = nullptr;
    for (const Block* b = at(0); b; previous = b, b = at(b->nextBlock)) {
        u32 offset = refOf(b);
        if (b->prevBlock != refOf(previous))
            return fail("block at " + std::to_string(offset) + " has a wrong back link");
        if (b->pad > offset || (offset - b->pad) % kUnit)
            return fail("block at " + std::to_string(offset) + " has a bad pad");
        u64 end = u64(rawStart(b)) + u64(b->usedUnits + b->freeUnits) * kUnit;
        u64 expectedEnd = b->nextBlock == kNull ? mTotalSize : rawStart(at(b->nextBlock));
        if (b->nextBlock != kNull && (b->nextBlock <= offset || b->nextBlock >= mTotalSize))
            return fail("block at " + std::to_string(offset) + " links forward out of order");
        if (end != expectedEnd)
            return fail("block at " + std::to_string(offset) + " does not end where the next begins");
        if ((b->freeUnits != 0) != (b->prevFree != kNull))
            return fail("block at " + std::to_string(offset) + " is listed free wrongly");
        if (previous)
            usedBytes += u64(b->usedUnits) * kUnit;
        listedExpected += b->freeUnits != 0;
    }
    if (usedBytes != mUsedSize)
        return fail("used size " + std::to_string(mUsedSize) + " but blocks hold " + std::to_string(usedBytes));

    u32 listed = 0;
    u32 currentClass = 0;
    const Block* node = at(kHeadRef);
    const Block* last = nullptr;
    while (node != at(kHeadRef + kClassCount)) {
        const Block* next = at(node->nextFree);
        if (!next || next->prevFree != refOf(node))
            return fail("free list is broken after class " + std::to_string(currentClass));
        if (isHead(next)) {
            u32 index = refOf(next) - kHeadRef;
            if (index != currentClass + 1)
                return fail("free list heads out of order");
            currentClass = index;
            last = nullptr;
        } else {
            u32 c = sizeClass(next->freeUnits);
            bool untouchedFirst = next == at(0) && currentClass == kClassCount - 1;
            if (c != currentClass && !untouchedFirst)
                return fail("block with " + std::to_string(next->freeUnits) + " free units in class " +
                            std::to_string(currentClass));
            if (currentClass > 4 && last && last > next)
                return fail("class " + std::to_string(currentClass) + " is not in address order");
            last = next;
            if (++listed > listedExpected)
                return fail("free list holds more blocks than have free space");
        }
        node = next;
    }
    if (listed != listedExpected)
        return fail("free list misses blocks with free space");
    return true;
}

void RkHeapAllocator::addProperties(RkPropertyList& list)
{
    RkAllocator::addProperties(list);
    list.add("mRealSize", RK_PT_U32, &mRealSize, this, RK_PA_READONLY);
    list.add("mBreakNo", RK_PT_U32, &mBreakNo, this);
    list.addAccessor("CalledNo", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<RkHeapAllocator*>(o)->calledNo(); },
                     nullptr);
}

RK_NO_ASAN u32 RkHeapAllocator::calledNo() const { return mBase ? at(0)->counter : 0; }
