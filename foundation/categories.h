#pragma once
// The nine category heaps the main system creates at start-up and deletes at shutdown.
#include "foundation/heap_allocator.h"

struct RkCategoryHeapInfo {
    const char* name;
    u16 type;
    u32 regionSize;
    bool alwaysLock;       // categories that loader, inflate, render or mixer threads touch
    RkCategory roles[2];   // the category pointers it serves (the second may repeat the first)
};

// In creation order.
extern const RkCategoryHeapInfo kRkCategoryHeaps[9];

// Creates the heaps (from "Default") and points every category at its heap. False, with the
// categories left on "Default", when a region could not be had.
bool rkCreateCategories();
// Deletes the heaps in shutdown order and points the categories back at "Default".
void rkDeleteCategories();
