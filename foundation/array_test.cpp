/*
 * Tests RkArray's growth schedule, its deletion of owned elements, the pointers a plain array
 * keeps, reserve's clamping, sort's comparator rule, and RkHeapArray's registration. tCounted
 * raises the shared counter sAlive on construction and lowers it on destruction. Tests that give
 * the array ownership check that the counter returns to zero.
 */
#include "foundation/array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Counts its own destructions, so ownership mistakes show up as wrong counts (or, under ASan,
// as a use after free).
class tCounted : public RkObject {
public:
    explicit tCounted(int value = 0) : mValue(value) { ++sAlive; }
    ~tCounted() override { --sAlive; }
    int mValue;
    // Shared by every test, so each test has to leave it at zero.
    static inline int sAlive = 0;
};

// Assumes every element is a tCounted.
int valueOf(RkObject* object) { return static_cast<tCounted*>(object)->mValue; }

TEST(Array, GrowsByTwicePlusTwo)
{
    RkArray array;
    std::vector<u32> capacities;
    // Capacities run 0, 2, 6, 14, 30, 62. The add of index 30 finds 30 slots full and grows to 30
    // * 2 + 2.
    for (u32 i = 0; i < 31; ++i) {
        EXPECT_EQ(array.add(nullptr), i);
        if (capacities.empty() || capacities.back() != array.capacity())
            capacities.push_back(array.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<u32>{2, 6, 14, 30, 62}));
    EXPECT_EQ(array.length(), 31u);
}

TEST(Array, OwningArrayDeletesOnResizeClearAndDestruction)
{
    ASSERT_EQ(tCounted::sAlive, 0);
    {
        RkArray array(true);
        for (int i = 0; i < 5; ++i)
            array.add(new tCounted(i));
        array.add(nullptr); // null slots are fine
        EXPECT_EQ(tCounted::sAlive, 5);

        // Every element goes; no slot is left pointing at one of them.
        ASSERT_TRUE(array.resize(3));
        // resize(3) keeps three slots but deletes all five owned elements.
        EXPECT_EQ(tCounted::sAlive, 0);
        EXPECT_EQ(array.length(), 3u);
        for (u32 i = 0; i < array.capacity(); ++i)
            EXPECT_EQ(array.data()[i], nullptr) << i;

        // set does not delete, and this element is then deleted by resize(0).
        array.set(0, new tCounted(7));
        ASSERT_TRUE(array.resize(0));
        EXPECT_EQ(tCounted::sAlive, 0);
        array.add(new tCounted(8));
        array.clear();
        EXPECT_EQ(tCounted::sAlive, 0);
        EXPECT_EQ(array.capacity(), 0u);
        // These two are left to the destructor, which deletes them through clear.
        array.add(new tCounted(9));
        array.add(new tCounted(10));
    }
    EXPECT_EQ(tCounted::sAlive, 0);
}

TEST(Array, PlainArrayKeepsItsPointersOnResize)
{
    // Stack objects: only a plain array may hold them, since an owning one would delete them.
    tCounted a(1), b(2), c(3);
    RkArray array;
    array.add(&a);
    array.add(&b);
    array.add(&c);
    ASSERT_TRUE(array.resize(2));
    EXPECT_EQ(array[0], &a);
    EXPECT_EQ(array[1], &b);
    EXPECT_EQ(array[2], nullptr); // outside the length
    ASSERT_TRUE(array.resize(10));
    EXPECT_EQ(array[1], &b);
    EXPECT_EQ(array[2], nullptr); // the old third pointer does not come back
    EXPECT_EQ(array[9], nullptr);
    EXPECT_FALSE(array.set(10, &a));
    array.clear();
    EXPECT_EQ(tCounted::sAlive, 3); // not owned: nothing deleted
}

TEST(Array, ReserveNeverCutsBelowTheLength)
{
    // Copies of temporaries; the temporaries' destructors balance their constructors in sAlive.
    tCounted items[4] = {tCounted(0), tCounted(1), tCounted(2), tCounted(3)};
    RkArray array;
    for (tCounted& item : items)
        array.add(&item);
    // Clamped to the length of 4.
    ASSERT_TRUE(array.reserve(1));
    EXPECT_EQ(array.capacity(), 4u);
    ASSERT_TRUE(array.reserve(100));
    EXPECT_EQ(array.capacity(), 100u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(array[i], &items[i]);
    for (u32 i = 4; i < 100; ++i)
        EXPECT_EQ(array.data()[i], nullptr);
    // Shrinks back down to exactly the length.
    ASSERT_TRUE(array.reserve(0));
    EXPECT_EQ(array.capacity(), 4u);
    EXPECT_EQ(array[3], &items[3]);
}

TEST(Array, SortsWithTheMayStayAfterRule)
{
    const std::vector<std::vector<int>> inputs = {
        {}, {1}, {2, 1}, {5, 3, 9, 1, 1, 7, 0, 4, 8, 2, 6}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
    for (const std::vector<int>& input : inputs) {
        RkArray array(true);
        for (int v : input)
            array.add(new tCounted(v));
        // With >=, a may stay after b when it is not smaller, so the result is ascending. Equal
        // values may stay in either order.
        array.sort([](RkObject* a, RkObject* b) { return valueOf(a) >= valueOf(b); });
        std::vector<int> sorted;
        for (u32 i = 0; i < array.length(); ++i)
            sorted.push_back(valueOf(array[i]));
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
    }
    EXPECT_EQ(tCounted::sAlive, 0);
}

TEST(Array, HeapArrayIsTheSameArrayUnderAnotherName)
{
    // Looks up the record registered under that name.
    RkClassInfo* record = RkClassInfo::findClassByName("RkHeapArray");
    ASSERT_EQ(record, &RkHeapArray::sClassInfo);
    EXPECT_EQ(record->parent(), &RkArray::sClassInfo);
    RkObject* object = record->newInstance();
    // The cast to the base class succeeds because the record's parent is RkArray.
    RkArray* array = rkCast<RkArray>(object);
    ASSERT_NE(array, nullptr);
    array->add(nullptr);
    EXPECT_EQ(array->length(), 1u);
    // Deleted through an RkObject pointer, relying on the virtual destructor.
    delete object;
}

} // namespace
