#pragma once
// Allocator categories: every class family allocates from one of these. Until the main system
// creates the category heaps every category is served by "Default".
#include <atomic>

#include "foundation/types.h"

class RkAllocator;

enum class RkCategory : u8 {
    Default,  // the start-up allocator; never redirected
    Global,
    Global2,  // second pointer for the "Global" role
    Temp,
    Resource,
    Material,
    System,
    Unit,
    Area,
    Array,    // array storage in "Array/String"
    String,   // string storage in "Array/String"
    Sound,
    Collada,  // stays on "Default"
    Count
};

RkAllocator* rkCategory(RkCategory category);
void rkSetCategory(RkCategory category, RkAllocator* allocator); // null means "Default"

// Allocation through a category; null on failure.
void* rkCategoryAlloc(RkCategory category, size_t size, size_t alignment = 16);
// Frees a block into whichever allocator holds it, so an object made before the categories
// existed still goes back to "Default".
void rkFreeAnywhere(void* p);

// Set by the main loop while a job dispatch runs on several threads: allocators with the
// parallel-lock attribute and the systems take their locks only then.
extern std::atomic<bool> gRkParallelAllocators;
extern std::atomic<bool> gRkParallelSystems;
