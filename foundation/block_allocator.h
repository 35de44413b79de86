#pragma once
// A pool of equal blocks with a stack of free ones: constant-time, no headers.
#include "foundation/allocator.h"

class RkBlockAllocator : public RkAllocator {
    RK_CLASS(RkBlockAllocator)

public:
    RkBlockAllocator(); // empty pool
    RkBlockAllocator(const char* name, u32 blockSize, u32 blockCount);
    ~RkBlockAllocator() override;

    void* alloc(size_t size, size_t alignment) override;
    void free(void* p) override;
    size_t getSize(void* p) override;
    bool owns(const void* p) const override;
    void addProperties(RkPropertyList& list) override;

    u32 mBlockNum = 0;
    u32 mBlockSize = 0;
    u32 mEmptyPt = 0; // free blocks on the stack

private:
    u8* mBase = nullptr;
    u8** mStack = nullptr;
    size_t mRegionBytes = 0;
};
