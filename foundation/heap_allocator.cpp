#include "foundation/heap_allocator.h"

#include <algorithm>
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
    static_assert(kHeadsOffset + (kListCount + 1) * sizeof(u32) <= kFrontBytes - kHeaderSize);
}

RK_NO_ASAN RkHeapAllocator::RkHeapAllocator(u16 type, const char* name, u32 regionSize)
    : RkAllocator(name, type, RK_ALLOC_PARALLEL_LOCK)
{
    regionSize &= ~(kUnit - 1);
    mTotalSize = regionSize;
    if (type > kMaxType || regionSize < 2 * kHeaderSize || regionSize > kMaxRegion)
        return;
    u8* front;
    {
        std::lock_guard<std::mutex> lock(processLock());
        front = static_cast<u8*>(platform::allocateRegion(kFrontBytes + regionSize));
    }
    if (!front)
        return;
    mOwnsRegion = true;
    mBase = front + kFrontBytes;
    mHeads = reinterpret_cast<u32*>(front + kHeadsOffset);
    std::fill(mHeads, mHeads + kListCount, kNull);

    Block* first = at(0);
    *first = Block{kNull, kNull, kNull, kNull, 2, (regionSize - kHeaderSize) / kUnit, 0, 0, 0};
    insertFree(first, listOf(first->freeUnits));
    RK_POISON(mBase, regionSize);
    RK_LEAK_ROOT(mBase, regionSize);
}

RkHeapAllocator::~RkHeapAllocator()
{
    if (mBase && mOwnsRegion) {
        RK_UNPOISON(mBase, mTotalSize); // the addresses may be handed out again by the kernel
        RK_LEAK_UNROOT(mBase, mTotalSize);
        std::lock_guard<std::mutex> lock(processLock());
        platform::releaseRegion(mBase - kFrontBytes, kFrontBytes + mTotalSize);
    }
}

// A head seen as a block: only its nextFree word is ever touched, and that word is the head.
u32 RkHeapAllocator::headRef(u32 list) const
{
    return refOf(reinterpret_cast<const Block*>(reinterpret_cast<const u8*>(mHeads + list) - offsetof(Block, nextFree)));
}

RK_NO_ASAN u32 RkHeapAllocator::rawStart(const Block* block) const { return refOf(block) - block->pad; }

u32 RkHeapAllocator::sizeClass(u32 units) { return units < 65536 ? u32(std::bit_width(units)) - 1 : 16; }

u32 RkHeapAllocator::listOf(u32 units)
{
    u32 top = u32(std::bit_width(units | kSteps)) - 1; // at least kStepBits
    u32 level = top - (kStepBits - 1) - u32(units < kSteps);
    return (level << kStepBits) + ((units >> (top - kStepBits)) & (kSteps - 1));
}

// Lists are numbered in order of size, so the list after a request's own is the first whose
// every block holds it, unless the request is the smallest size of its own list.
u32 RkHeapAllocator::firstSizeOf(u32 list)
{
    u32 level = list >> kStepBits;
    u32 step = list & (kSteps - 1);
    return level == 0 ? step : (kSteps + step) << (level - 1);
}

bool RkHeapAllocator::owns(const void* p) const { return inRegion(p); }

RK_NO_ASAN inline void RkHeapAllocator::insertFree(Block* block, u32 list)
{
    u32 ref = refOf(block);
    u32 first = mHeads[list];
    block->prevFree = headRef(list);
    block->nextFree = first;
    at(first)->prevFree = ref;
    mHeads[list] = ref;
    mStepMap[list >> kStepBits] |= 1u << (list & (kSteps - 1));
    mLevelMap |= 1u << (list >> kStepBits);
}

// Takes a block out of its list; an unlisted block's links both name the scratch header, so it
// needs no test. A list left empty keeps its bits until a search finds it empty.
RK_NO_ASAN inline void RkHeapAllocator::unlinkFree(Block* block)
{
    at(block->nextFree)->prevFree = block->prevFree;
    at(block->prevFree)->nextFree = block->nextFree;
}

inline u32 RkHeapAllocator::markedListFrom(u32 list) const
{
    u32 level = list >> kStepBits;
    u32 steps = mStepMap[level] & (~0u << (list & (kSteps - 1)));
    if (!steps) {
        u32 levels = mLevelMap & (~1u << level);
        if (!levels)
            return kListCount;
        level = u32(std::countr_zero(levels));
        steps = mStepMap[level];
    }
    return (level << kStepBits) + u32(std::countr_zero(steps));
}

inline void RkHeapAllocator::unmark(u32 list)
{
    u32 level = list >> kStepBits;
    if (!(mStepMap[level] &= ~(1u << (list & (kSteps - 1)))))
        mLevelMap &= ~(1u << level);
}

RK_NO_ASAN inline RkHeapAllocator::Block* RkHeapAllocator::findFree(u32 units)
{
    u32 own = listOf(units);
    if (own >= kListCount)
        return nullptr; // larger than any region
    // The first block of the request's own step fits more often than not, and fits closest.
    Block* first = at(mHeads[own]);
    if (mHeads[own] != kNull && first->freeUnits >= units)
        return first;
    // Every block of a list above the request's step fits. A marked list may have emptied
    // since; it is unmarked when met, so each emptying costs one more turn at most.
    for (u32 list = own + u32(units > firstSizeOf(own)); list < kListCount;) {
        list = markedListFrom(list);
        if (list == kListCount)
            break;
        if (mHeads[list] != kNull)
            return at(mHeads[list]);
        unmark(list);
    }
    // Nothing larger: another tail of the request's own step may still fit.
    if (mHeads[own] != kNull)
        for (u32 ref = first->nextFree; ref != kNull; ref = at(ref)->nextFree)
            if (at(ref)->freeUnits >= units)
                return at(ref);
    return nullptr;
}

RK_NO_ASAN void* RkHeapAllocator::alloc(size_t size, size_t alignment)
{
    if (alignment <= kUnit)
        alignment = kUnit;
    else if ((alignment & (alignment - 1)) || alignment > kMaxAlignment)
        return nullptr; // more padding than the header can record
    if (!mBase || size > mTotalSize)
        return nullptr; // also keeps the unit arithmetic from wrapping
    u32 units = u32((size + alignment + kHeaderSize + kUnit - 1) / kUnit);

    u8* result;
    {
        Guard guard(*this);
        Block* found = findFree(units);
        if (!found)
            return nullptr;

        u32 foundRef = refOf(found);
        u32 following = found->nextBlock;
        u32 tail = found->freeUnits - units;
        uintptr_t raw = uintptr_t(mBase) + (foundRef - found->pad) + found->usedUnits * kUnit;
        uintptr_t header = ((raw + kHeaderSize + alignment - 1) & ~uintptr_t(alignment - 1)) - kHeaderSize;
        Block* block = reinterpret_cast<Block*>(header);
        u32 blockRef = refOf(block);
        unlinkFree(found);
        found->prevFree = kNull;
        found->nextFree = kNull;
        found->freeUnits = 0;
        found->nextBlock = blockRef;
        *block = Block{foundRef, following, kNull, kNull, units, tail, u16(header - raw), u16(units * kUnit - size), 0};
        at(following)->prevBlock = blockRef;
        if (tail)
            insertFree(block, listOf(tail));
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
    if (!inRegion(p) || (static_cast<u8*>(p) - mBase) < ptrdiff_t(2 * kHeaderSize))
        rkFatal("Heap \"%s\" was asked to free %p, which it does not hold.", mName, p);
    Guard guard(*this);
    Block* block = reinterpret_cast<Block*>(static_cast<u8*>(p) - kHeaderSize);
    u32 previousRef = block->prevBlock;
    if (previousRef == kNull) // released already: it has become part of a free tail
        return;
    u32 following = block->nextBlock;
    u32 extentUnits = block->usedUnits + block->freeUnits;
    u32 raw = rawStart(block);
    noteReleased(block->usedUnits * kUnit);
    unlinkFree(block);
    block->prevBlock = kNull;

    // The whole extent, with its own free tail, becomes the tail of the block in front.
    Block* previous = at(previousRef);
    at(following)->prevBlock = previousRef;
    previous->nextBlock = following;
    u32 grown = previous->freeUnits + extentUnits;
    unlinkFree(previous);
    insertFree(previous, listOf(grown));
    previous->freeUnits = grown;
    RK_POISON(mBase + raw, size_t(extentUnits) * kUnit);
}

RK_NO_ASAN size_t RkHeapAllocator::getSize(void* p)
{
    if (!p || !inRegion(p))
        return 0;
    const Block* block = reinterpret_cast<const Block*>(static_cast<u8*>(p) - kHeaderSize);
    return size_t(block->usedUnits) * kUnit - block->slack;
}

RK_NO_ASAN u32 RkHeapAllocator::firstBlockFreeUnits() const { return mBase ? at(0)->freeUnits : 0; }

RK_NO_ASAN u32 RkHeapAllocator::blockCount() const
{
    u32 count = 0;
    if (mBase)
        for (u32 ref = 0; ref != kNull; ref = at(ref)->nextBlock)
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
    u32 previousRef = kNull;
    for (u32 ref = 0; ref != kNull; previousRef = ref, ref = at(ref)->nextBlock) {
        const Block* b = at(ref);
        if (b->prevBlock != previousRef)
            return fail("block at " + std::to_string(ref) + " has a wrong back link");
        if (b->pad > ref || (ref - b->pad) % kUnit)
            return fail("block at " + std::to_string(ref) + " has a bad pad");
        u64 end = u64(rawStart(b)) + u64(b->usedUnits + b->freeUnits) * kUnit;
        u64 expectedEnd = b->nextBlock == kNull ? mTotalSize : rawStart(at(b->nextBlock));
        if (b->nextBlock != kNull && (b->nextBlock <= ref || b->nextBlock >= mTotalSize))
            return fail("block at " + std::to_string(ref) + " links forward out of order");
        if (end != expectedEnd)
            return fail("block at " + std::to_string(ref) + " does not end where the next begins");
        if ((b->freeUnits != 0) != (b->prevFree != kNull))
            return fail("block at " + std::to_string(ref) + " is listed free wrongly");
        if (previousRef != kNull)
            usedBytes += u64(b->usedUnits) * kUnit;
        listedExpected += b->freeUnits != 0;
    }
    if (usedBytes != mUsedSize)
        return fail("used size " + std::to_string(mUsedSize) + " but blocks hold " + std::to_string(usedBytes));

    u32 listed = 0;
    for (u32 list = 0; list < kListCount; ++list) {
        if (mHeads[list] == kNull)
            continue; // an empty list may stay marked until a search meets it
        u32 level = list >> kStepBits;
        if (!((mStepMap[level] >> (list & (kSteps - 1))) & 1) || !((mLevelMap >> level) & 1))
            return fail("list " + std::to_string(list) + " holds blocks but is not marked");
        u32 expectedPrevious = headRef(list);
        for (u32 ref = mHeads[list]; ref != kNull; ref = at(ref)->nextFree) {
            if (ref >= mTotalSize || ref % kUnit)
                return fail("list " + std::to_string(list) + " links outside the blocks");
            const Block* b = at(ref);
            if (b->prevFree != expectedPrevious)
                return fail("list " + std::to_string(list) + " has a wrong back link");
            if (listOf(b->freeUnits) != list)
                return fail("block with " + std::to_string(b->freeUnits) + " free units in list " + std::to_string(list));
            if (++listed > listedExpected)
                return fail("free lists hold more blocks than have free space");
            expectedPrevious = ref;
        }
    }
    if (listed != listedExpected)
        return fail("free lists miss blocks with free space");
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
