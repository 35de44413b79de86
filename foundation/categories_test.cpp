/*
 * Tests that rkCreateCategories gives each listed category a heap with the expected name, region
 * size and lock attributes, and that rkDeleteCategories unregisters those heaps and points the
 * categories back at "Default". It also checks that an object allocated before the heaps exist
 * still goes back to "Default" when it is deleted afterwards. Two smaller tests check that the
 * default allocator records the exact requested size and that a block allocator rounds its block
 * size and hands a freed block out again.
 */
#include "foundation/categories.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/block_allocator.h"
#include "foundation/default_allocator.h"

namespace {

TEST(Categories, CreatedWithTheirNamesSizesAndLockAttributes)
{
    ASSERT_TRUE(rkCreateCategories());
    struct Expect {
        RkCategory category;
        const char* name;
        u32 size;
        // Rows with 0x06 expect the same lock attributes that "Default" itself carries, as the
        // Collada row checks; Global2 shares the "Global" heap, and Array and String share
        // "Array/String".
        u16 attr;
    } table[] = {
        {RkCategory::Global, "Global", 0x2000000, 0x06},      {RkCategory::Global2, "Global", 0x2000000, 0x06},
        {RkCategory::Temp, "Temp", 0x1000000, 0x06},          {RkCategory::Resource, "Resource", 0x6000000, 0x06},
        {RkCategory::Material, "Material", 0x1000000, 0x04},  {RkCategory::System, "System", 0x2000000, 0x06},
        {RkCategory::Unit, "Unit", 0x2000000, 0x04},          {RkCategory::Area, "Area", 0x100000, 0x04},
        {RkCategory::Array, "Array/String", 0x800000, 0x06},  {RkCategory::String, "Array/String", 0x800000, 0x06},
        {RkCategory::Sound, "Sound", 0x1000000, 0x04},        {RkCategory::Collada, "Default", 0, 0x06},
    };
    for (const Expect& e : table) {
        RkAllocator* a = rkCategory(e.category);
        EXPECT_STREQ(a->name(), e.name);
        // Collada's size is skipped because "Default" has no region: its total grows and shrinks
        // with each live block.
        if (e.size) {
            EXPECT_EQ(a->totalSize(), e.size) << e.name;
        }
        EXPECT_EQ(a->attr(), e.attr) << e.name;
    }
    EXPECT_NE(RkAllocator::findByName("Sound"), nullptr);
    rkDeleteCategories();
    // Deleting the heaps also takes them out of the by-name registry.
    EXPECT_EQ(RkAllocator::findByName("Sound"), nullptr);
    EXPECT_EQ(rkCategory(RkCategory::Global), &rkDefaultAllocator());
}

TEST(Categories, ObjectsMadeBeforeTheHeapsGoBackToDefault)
{
    RkDefaultAllocator& fallback = rkDefaultAllocator();
    u32 defaultUsed = fallback.usedSize();
    // Made before the heaps exist, so the block comes from "Default".
    RkObject* early = RkObject::sClassInfo.newInstance();
    ASSERT_NE(early, nullptr);
    EXPECT_GT(fallback.usedSize(), defaultUsed);

    ASSERT_TRUE(rkCreateCategories());
    RkAllocator* global = rkCategory(RkCategory::Global);
    RkObject* late = RkObject::sClassInfo.newInstance();
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(global->owns(late));
    EXPECT_GT(global->usedSize(), 0u);

    // Snapshot taken after the heaps exist, because creating them allocated objects in "Default"
    // too.
    u32 withHeaps = fallback.usedSize();
    delete early;
    // The early object leaves "Default" by exactly its own size, even though "Global" is now a
    // real heap.
    EXPECT_EQ(fallback.usedSize(), withHeaps - sizeof(RkObject));
    delete late;
    EXPECT_EQ(global->usedSize(), 0u);
    rkDeleteCategories();
    // Once the heaps and their objects are gone, "Default" is back at its starting usage.
    EXPECT_EQ(fallback.usedSize(), defaultUsed);
}

TEST(DefaultAllocator, KeepsTheRequestedSize)
{
    RkDefaultAllocator& fallback = rkDefaultAllocator();
    u32 used = fallback.usedSize();
    void* p = fallback.alloc(5000, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(uintptr_t(p) % 16, 0u);
    // The size reported is the one requested, not the page-rounded mapping.
    EXPECT_EQ(fallback.getSize(p), 5000u);
    EXPECT_EQ(fallback.usedSize(), used + 5000);
    std::memset(p, 1, 5000);
    fallback.free(p);
    fallback.free(nullptr);
    EXPECT_EQ(fallback.usedSize(), used);
}

TEST(BlockAllocator, HandsOutEveryBlockOnce)
{
    RkBlockAllocator pool("pool", 40, 3);
    // A request of 40 bytes gives 48-byte blocks.
    EXPECT_EQ(pool.mBlockSize, 48u);
    void* a = pool.alloc(48, 16);
    void* b = pool.alloc(10, 16);
    void* c = pool.alloc(1, 16);
    EXPECT_EQ(pool.alloc(1, 16), nullptr);
    // 49 bytes exceeds one block, so it fails even though blocks are free.
    EXPECT_EQ(pool.alloc(49, 16), nullptr);
    EXPECT_TRUE(a != b && b != c && a != c);
    EXPECT_EQ(pool.usedSize(), 3u * 48);
    pool.free(b);
    EXPECT_EQ(pool.alloc(8, 16), b);
    pool.free(a);
    pool.free(b);
    pool.free(c);
    EXPECT_EQ(pool.usedSize(), 0u);
}

} // namespace
