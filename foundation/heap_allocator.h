#pragma once
// The category heap: one region, 16-byte units, a 32-byte header in front of every block, and
// free space that is always the tail of the block in front of it.
//
// Blocks with a free tail sit in segregated lists, two levels deep: the power of two of the
// tail's size, then 16 equal steps within it, with bitmaps of the lists that may hold blocks.
// A request first looks at the first block of its own step; failing that it takes the first
// block of the first non-empty list above its step, every block of which fits. Either takes a
// few bit scans whatever the heap holds. Only when both find nothing is the request's own
// list searched block by block, so a request fails only when no free tail is large enough.
//
// Header links are signed 32-bit offsets from the region start, so the header stays 32 bytes
// on a 64-bit machine. The list heads and a scratch header live in a page mapped just in front
// of the region: the first block of a list links back to its head as if the head were a
// block, and "no block" is the scratch header, so linking and unlinking never test for either.
#include <string>

#include "foundation/allocator.h"

class RkHeapAllocator : public RkAllocator {
    RK_CLASS(RkHeapAllocator)

public:
    static constexpr u32 kHeaderSize = 32;
    static constexpr u32 kUnit = 16;
    static constexpr size_t kMaxAlignment = 32768; // larger would not fit the 16-bit slack field
    // Links are signed offsets: regions stay below 2 GiB.
    static constexpr u32 kMaxRegion = 0x7FFF0000u;
    // The free lists: tails below 16 units have one list each; above, each power of two is cut
    // into 16 steps, up to the largest tail a region can hold.
    static constexpr u32 kStepBits = 4;
    static constexpr u32 kSteps = 1u << kStepBits;
    static constexpr u32 kLevels = 24;
    static constexpr u32 kListCount = kLevels * kSteps;

    RkHeapAllocator(); // no region: every allocation fails
    RkHeapAllocator(u16 type, const char* name, u32 regionSize);
    ~RkHeapAllocator() override;

    void* alloc(size_t size, size_t alignment) override;
    void free(void* p) override;
    size_t getSize(void* p) override;
    bool owns(const void* p) const override;
    void addProperties(RkPropertyList& list) override;

    // The size class of a count of 16-byte units (its power of two, 16 for 65536 and above),
    // as the tools show it.
    static u32 sizeClass(u32 units);
    // The free list a tail of this many units belongs in, and the smallest tail it takes.
    static u32 listOf(u32 units);
    static u32 firstSizeOf(u32 list);

    // Walks every block and the free lists and checks the heap's invariants; on failure `why`
    // says what is wrong. For tests and the tools.
    bool checkIntegrity(std::string* why = nullptr) const;
    // Free units in the tail of the region's first block.
    u32 firstBlockFreeUnits() const;
    u32 blockCount() const;
    // The display counter kept in the first block's header.
    u32 calledNo() const;
    // Where the region begins (null without one), for measuring how much of it is in use.
    const u8* regionStart() const { return mBase; }

    u32 mRealSize = 0;
    u32 mBreakNo = 0;

private:
    struct Block;
    // The page in front of the region: list heads, then the scratch header at its very end.
    static constexpr u32 kFrontBytes = 4096;
    static constexpr u32 kHeadsOffset = 64;
    static constexpr u32 kNull = u32(-s32(kHeaderSize)); // the scratch header

    Block* at(u32 ref) const { return reinterpret_cast<Block*>(mBase + s32(ref)); }
    u32 refOf(const Block* block) const { return u32(s32(reinterpret_cast<const u8*>(block) - mBase)); }
    // The link that stands for list `list`: its head seen as a block.
    u32 headRef(u32 list) const;
    u32 rawStart(const Block* block) const;
    bool inRegion(const void* p) const
    {
        auto address = static_cast<const u8*>(p);
        return mBase && address >= mBase && address < mBase + mTotalSize;
    }
    void unlinkFree(Block* block);
    void insertFree(Block* block, u32 list);
    // A block whose free tail holds at least `units`, or null.
    Block* findFree(u32 units);
    // A list at or after `list` that may hold blocks, or kListCount.
    u32 markedListFrom(u32 list) const;
    void unmark(u32 list);

    u8* mBase = nullptr;
    u32* mHeads = nullptr;           // first block of each list, or kNull
    u32 mLevelMap = 0;               // bit l: some list of level l may hold blocks
    u32 mStepMap[kLevels + 1] = {};  // bit s: list (l, s) may hold blocks; the last stays empty
};
