#pragma once
// The category heap: one region, 16-byte units, a 32-byte header in front of every block, and
// size-class free lists in which free space is always the tail of the block in front of it.
//
// Header links are 32-bit offsets from the region start (or one of the list heads), so the
// header stays 32 bytes on a 64-bit machine.
#include <string>

#include "foundation/allocator.h"

class RkHeapAllocator : public RkAllocator {
    RK_CLASS(RkHeapAllocator)

public:
    static constexpr u32 kHeaderSize = 32;
    static constexpr u32 kUnit = 16;
    static constexpr size_t kMaxAlignment = 32768; // larger would not fit the 16-bit slack field
    static constexpr u32 kClassCount = 17;

    RkHeapAllocator(); // no region: every allocation fails
    RkHeapAllocator(u16 type, const char* name, u32 regionSize);
    ~RkHeapAllocator() override;

    void* alloc(size_t size, size_t alignment) override;
    void free(void* p) override;
    size_t getSize(void* p) override;
    bool owns(const void* p) const override;
    void addProperties(RkPropertyList& list) override;

    // The size class of a count of 16-byte units.
    static u32 sizeClass(u32 units);

    // Walks every block and the free list and checks the heap's invariants; on failure `why`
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
    static constexpr u32 kNull = 0xFFFFFFFFu;
    static constexpr u32 kHeadRef = 0xFFFFFF00u;
    static constexpr u32 kHeadCount = kClassCount + 1;

    Block* at(u32 ref) const; // 32-byte header, checked in the .cpp
    u32 refOf(const Block* block) const;
    bool isHead(const Block* block) const;
    u32 rawStart(const Block* block) const;
    void unlinkFree(Block* block);
    void insertFree(Block* block);
    void insertAfter(Block* node, Block* block);

    u8* mBase = nullptr;
    alignas(16) unsigned char mHeadStorage[kHeadCount * kHeaderSize] = {};
};
