#pragma once
// "Default": the start-up allocator. Every block is its own page allocation, so it works before
// anything else exists; it serves the allocator objects themselves and whatever is made
// before the category heaps.
#include "foundation/allocator.h"

class RkDefaultAllocator : public RkAllocator {
    RK_ABSTRACT_CLASS(RkDefaultAllocator)

public:
    RkDefaultAllocator();
    void* alloc(size_t size, size_t alignment) override;
    void free(void* p) override;
    size_t getSize(void* p) override;
    // Blocks are scattered pages; the owner search asks every other allocator first.
    bool owns(const void*) const override { return false; }
};

// The one instance; it lives until the process ends.
RkDefaultAllocator& rkDefaultAllocator();
