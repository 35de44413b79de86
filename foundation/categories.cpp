#include "foundation/categories.h"

#include <cstring>

// The always-lock ones are exactly the categories that threads other than the main thread
// use: the loader and inflate workers ("Resource", "Temp"), the rendering thread ("Resource",
// "System"), strings and arrays everywhere ("Array/String") and "Global". The others may only be
// touched by the main thread or inside a parallel job section; their heap stops the program
// if another thread uses them without the lock.
const RkCategoryHeapInfo kRkCategoryHeaps[9] = {
    {"Global", 0, 0x2000000, true, {RkCategory::Global, RkCategory::Global2}},
    {"Temp", 0, 0x1000000, true, {RkCategory::Temp, RkCategory::Temp}},
    {"Resource", 0, 0x6000000, true, {RkCategory::Resource, RkCategory::Resource}},
    {"Material", 0, 0x1000000, false, {RkCategory::Material, RkCategory::Material}},
    {"System", 4, 0x2000000, true, {RkCategory::System, RkCategory::System}},
    {"Unit", 4, 0x2000000, false, {RkCategory::Unit, RkCategory::Unit}},
    {"Area", 3, 0x100000, false, {RkCategory::Area, RkCategory::Area}},
    {"Array/String", 3, 0x800000, true, {RkCategory::Array, RkCategory::String}},
    {"Sound", 2, 0x1000000, false, {RkCategory::Sound, RkCategory::Sound}},
};

namespace {
RkHeapAllocator* gHeaps[9] = {};
}

bool rkCreateCategories()
{
    for (size_t i = 0; i < 9; ++i) {
        const RkCategoryHeapInfo& info = kRkCategoryHeaps[i];
        gHeaps[i] = new RkHeapAllocator(info.type, info.name, info.regionSize);
        if (!gHeaps[i] || gHeaps[i]->availableSize() == 0 || gHeaps[i]->firstBlockFreeUnits() == 0) {
            rkDeleteCategories();
            return false;
        }
    }
    for (size_t i = 0; i < 9; ++i) {
        if (kRkCategoryHeaps[i].alwaysLock)
            gHeaps[i]->setAttr(gHeaps[i]->attr() | RK_ALLOC_ALWAYS_LOCK);
        for (RkCategory role : kRkCategoryHeaps[i].roles)
            rkSetCategory(role, gHeaps[i]);
    }
    return true;
}

void rkDeleteCategories()
{
    // "Material" comes last: it must not outlive the others unreleased.
    static const char* const kOrder[] = {"Resource", "Unit", "System", "Area", "Temp",
                                         "Array/String", "Sound", "Global", "Material"};
    for (const char* name : kOrder) {
        for (size_t i = 0; i < 9; ++i) {
            if (gHeaps[i] && std::strcmp(kRkCategoryHeaps[i].name, name) == 0) {
                for (RkCategory role : kRkCategoryHeaps[i].roles)
                    rkSetCategory(role, nullptr);
                delete gHeaps[i];
                gHeaps[i] = nullptr;
            }
        }
    }
}
