/*
 * Exercises RkHeapAllocator only through its public calls. The tests cover freed space folding
 * into the block in front, refusal of requests that cannot be recorded, alignment, which free tail
 * a request takes, zero fill and locking. Most tests finish with checkIntegrity, so a broken list
 * or block chain fails with its reason. A seeded random walk is checked against a model of live
 * blocks, and death tests cover misuse.
 */
#include "foundation/heap_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <thread>

namespace {

constexpr u32 kRegion = 1u << 20;

// A fatal failure here returns only from this helper, not from the calling test, so the test's
// later expectations still run.
void expectIntact(const RkHeapAllocator& heap)
{
    std::string why;
    ASSERT_TRUE(heap.checkIntegrity(&why)) << why;
}

TEST(HeapAllocator, ZeroByteRequestTakesThreeUnits)
{
    RkHeapAllocator heap(0, "test", kRegion);
    void* p = heap.alloc(0, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(uintptr_t(p) % 16, 0u);
    EXPECT_EQ(heap.getSize(p), 0u);
    EXPECT_EQ(heap.usedSize(), 48u);
    heap.free(p);
    EXPECT_EQ(heap.usedSize(), 0u);
    expectIntact(heap);
}

TEST(HeapAllocator, FreedSpaceJoinsTheBlockInFront)
{
    RkHeapAllocator heap(0, "test", kRegion);
    // With every block freed only the first block's 32-byte header remains: (1048576 - 32) / 16 =
    // 65534 units of tail.
    const u32 wholeTail = (kRegion - 32) / 16;
    void* a = heap.alloc(100, 16);
    void* b = heap.alloc(200, 16);
    void* c = heap.alloc(300, 16);
    // The region's first block plus a, b and c; each free below removes one block, because the
    // freed space becomes the tail of the block in front of it.
    EXPECT_EQ(heap.blockCount(), 4u);
    heap.free(b);
    expectIntact(heap);
    EXPECT_EQ(heap.blockCount(), 3u);
    heap.free(a);
    expectIntact(heap);
    EXPECT_EQ(heap.blockCount(), 2u);
    heap.free(c);
    expectIntact(heap);
    EXPECT_EQ(heap.blockCount(), 1u);
    EXPECT_EQ(heap.firstBlockFreeUnits(), wholeTail);
    EXPECT_EQ(heap.usedSize(), 0u);
}

TEST(HeapAllocator, ReverseOrderFreesRestoreTheEmptyHeap)
{
    RkHeapAllocator heap(0, "test", kRegion);
    std::vector<void*> blocks;
    // Freed last to first, each block is the region's last, so its space joins the tail before it
    // until the first block holds everything.
    for (u32 size : {1u, 17u, 300u, 4096u, 70000u, 5u})
        blocks.push_back(heap.alloc(size, 16));
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        heap.free(*it);
    EXPECT_EQ(heap.usedSize(), 0u);
    EXPECT_EQ(heap.firstBlockFreeUnits(), (kRegion - 32) / 16);
    expectIntact(heap);
}

TEST(HeapAllocator, FragmentedSpaceDoesNotSatisfyALargerRequest)
{
    RkHeapAllocator heap(0, "test", 64 * 1024);
    std::vector<void*> blocks;
    // Filling the 64 KiB region with 1000-byte blocks and freeing every second one leaves holes of
    // about one block, each the tail of the live block in front.
    while (void* p = heap.alloc(1000, 16))
        blocks.push_back(p);
    for (size_t i = 0; i < blocks.size(); i += 2)
        heap.free(blocks[i]);
    // Plenty of free bytes in total, but no single tail is big enough.
    EXPECT_GT(heap.availableSize(), 20000u);
    EXPECT_EQ(heap.alloc(5000, 16), nullptr);
    EXPECT_NE(heap.alloc(900, 16), nullptr);
    expectIntact(heap);
}

TEST(HeapAllocator, RefusesRequestsThatCannotBeRecorded)
{
    RkHeapAllocator heap(0, "test", kRegion);
    struct Case {
        size_t size, alignment;
    } cases[] = {
        {SIZE_MAX, 16},        {SIZE_MAX - 40, 16}, {size_t(1) << 40, 16}, {kRegion, 16},
        {100, 48},             {100, 65536},        {100, size_t(1) << 20},
    };
    // SIZE_MAX and SIZE_MAX - 40 overflow size_t once a header is added, 1 << 40 and kRegion
    // exceed what the region can give, 48 is not a power of two, and 65536 and 1 << 20 exceed
    // kMaxAlignment.
    for (const Case& c : cases)
        EXPECT_EQ(heap.alloc(c.size, c.alignment), nullptr) << c.size << " / " << c.alignment;
    EXPECT_EQ(heap.usedSize(), 0u);
    expectIntact(heap);
}

TEST(HeapAllocator, HonoursLargeAlignmentsAndReportsRequestedSize)
{
    RkHeapAllocator heap(0, "test", kRegion);
    // Alignments below 16 still get 16-byte alignment, and 32768 is kMaxAlignment itself; getSize
    // reports the 123 bytes asked for, not the units taken.
    for (size_t alignment : {1, 8, 16, 32, 64, 256, 4096, 32768}) {
        void* p = heap.alloc(123, alignment);
        ASSERT_NE(p, nullptr) << alignment;
        EXPECT_EQ(uintptr_t(p) % std::max<size_t>(alignment, 16), 0u) << alignment;
        EXPECT_EQ(heap.getSize(p), 123u);
        expectIntact(heap);
    }
}

TEST(HeapAllocator, FreedHolesAreReusedBeforeTheRestOfTheRegion)
{
    RkHeapAllocator heap(0, "test", kRegion);
    void* a = heap.alloc(2000, 16);
    void* guard1 = heap.alloc(16, 16);
    void* b = heap.alloc(2000, 16);
    void* guard2 = heap.alloc(16, 16);
    heap.free(b);
    heap.free(a);
    // a and b leave equally large holes in one list, with a, freed last, in front; that list comes
    // before the list holding the rest of the region, so a is taken.
    void* c = heap.alloc(1500, 16);
    EXPECT_EQ(c, a);
    heap.free(c);
    heap.free(guard1);
    heap.free(guard2);
    expectIntact(heap);
}

// Free tails of one size step are not all large enough for every request of that step. When
// the only fitting tail is the second of its step's list and nothing larger is left, the
// request must still find it; one unit more must fail.
TEST(HeapAllocator, AFittingTailDeepInItsListIsFound)
{
    // 8192 bytes give (8192 - 32) / 16 = 510 units after the first header.
    constexpr u32 kSmall = 8192;
    RkHeapAllocator heap(0, "test", kSmall);
    auto bytesFor = [](u32 units) { return size_t(units) * 16 - 63; }; // alloc(bytesFor(n), 16) takes n units
    void* a = heap.alloc(bytesFor(41), 16);
    void* guard1 = heap.alloc(bytesFor(4), 16);
    void* b = heap.alloc(bytesFor(40), 16);
    void* guard2 = heap.alloc(bytesFor(4), 16);
    // 510 - 41 - 4 - 40 - 4 = 421, so the filler takes every unit that is left.
    const u32 rest = (kSmall - 32) / 16 - 41 - 4 - 40 - 4;
    void* filler = heap.alloc(bytesFor(rest), 16);
    ASSERT_TRUE(a && guard1 && b && guard2 && filler);
    ASSERT_EQ(heap.alloc(0, 16), nullptr); // the region is full
    heap.free(a); // a 41-unit tail
    heap.free(b); // a 40-unit tail, listed in front of it in the same step
    // Tails of 32 to 63 units are cut into 16 steps of 2 units, so 40 and 41 both fall in step (40
    // - 32) / 2 = (41 - 32) / 2 = 4; no tail has 42 units.
    EXPECT_EQ(heap.alloc(bytesFor(42), 16), nullptr);
    // The step's first block, b, is too small and no higher list holds anything, so only the
    // block-by-block search of the list reaches a.
    EXPECT_EQ(heap.alloc(bytesFor(41), 16), a);
    EXPECT_EQ(heap.alloc(bytesFor(40), 16), b);
    expectIntact(heap);
}

TEST(HeapAllocator, ZeroFillAttribute)
{
    RkHeapAllocator heap(0, "test", kRegion);
    void* dirty = heap.alloc(256, 16);
    std::memset(dirty, 0xAB, 256);
    heap.free(dirty);
    heap.setAttr(heap.attr() | RK_ALLOC_ZERO_FILL);
    auto* p = static_cast<u8*>(heap.alloc(256, 16));
    // The same address comes back, so the zero check would see the 0xAB bytes unless the allocator
    // cleared them.
    ASSERT_EQ(static_cast<void*>(p), dirty);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(p[i], 0) << i;
}

// A random walk of allocations and frees against a model of live blocks: every block keeps its
// contents, none overlap, and the heap's own invariants hold after every step.
TEST(HeapAllocator, RandomSequenceMatchesModel)
{
    RkHeapAllocator heap(0, "test", 4u << 20);
    // A fixed seed makes a failing step reproducible.
    std::mt19937 random(42);
    struct Live {
        size_t size;
        u8 fill;
    };
    std::map<u8*, Live> live;
    const size_t alignments[] = {16, 16, 16, 32, 64, 128, 4096};
    u32 refused = 0;
    for (int step = 0; step < 4000; ++step) {
        bool allocate = live.empty() || random() % 100 < 55;
        if (allocate) {
            size_t size = random() % 4 == 0 ? random() % 60000 : random() % 600;
            size_t alignment = alignments[random() % std::size(alignments)];
            u8* p = static_cast<u8*>(heap.alloc(size, alignment));
            if (!p) {
                ++refused;
                continue;
            }
            ASSERT_EQ(uintptr_t(p) % alignment, 0u);
            ASSERT_EQ(heap.getSize(p), size);
            // The map is ordered by address: lower_bound gives the first live block at or after p,
            // and the one before it is the nearest below, the only two p could overlap.
            auto next = live.lower_bound(p);
            if (next != live.end()) {
                ASSERT_LE(p + size, next->first) << "overlaps the next live block";
            }
            if (next != live.begin()) {
                auto before = std::prev(next);
                ASSERT_LE(before->first + before->second.size, p) << "overlaps the previous live block";
            }
            // Each block gets its own fill byte, so a later free can tell whether anything wrote
            // into it.
            u8 fill = u8(random());
            std::memset(p, fill, size);
            live[p] = {size, fill};
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            for (size_t i = 0; i < it->second.size; ++i)
                ASSERT_EQ(it->first[i], it->second.fill) << "block contents changed";
            heap.free(it->first);
            live.erase(it);
        }
        std::string why;
        ASSERT_TRUE(heap.checkIntegrity(&why)) << "step " << step << ": " << why;
    }
    for (auto& [p, block] : live)
        heap.free(p);
    EXPECT_EQ(heap.usedSize(), 0u);
    EXPECT_EQ(heap.firstBlockFreeUnits(), ((4u << 20) - 32) / 16);
    // At most 10 percent of the 4000 steps may be refused for lack of a large enough tail.
    EXPECT_LT(refused, 400u);
}

TEST(HeapAllocator, SizeClasses)
{
    struct Case {
        u32 units, expected;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {31, 4}, {32, 5}, {65535, 15}, {65536, 16}, {1u << 30, 16}};
    // 31 units give class 4 and 32 give 5; from 65536 units up the class stays 16.
    for (const Case& c : cases)
        EXPECT_EQ(RkHeapAllocator::sizeClass(c.units), c.expected) << c.units;
}

TEST(HeapAllocator, LockedHeapServesManyThreads)
{
    RkHeapAllocator heap(0, "shared", 8u << 20);
    heap.setAttr(heap.attr() | RK_ALLOC_ALWAYS_LOCK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&heap, t] {
            std::vector<void*> mine;
            for (int i = 0; i < 2000; ++i) {
                mine.push_back(heap.alloc(16 + (i * 7 + t) % 300, 16));
                // Every third step frees the thread's oldest block, so the four threads' frees and
                // allocations interleave.
                if (i % 3 == 0) {
                    heap.free(mine.front());
                    mine.erase(mine.begin());
                }
            }
            for (void* p : mine)
                heap.free(p);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(heap.usedSize(), 0u);
    expectIntact(heap);
}

using HeapAllocatorDeathTest = ::testing::Test;

// Without RK_ALLOC_ALWAYS_LOCK, a call from another thread stops the program with this message.
TEST_F(HeapAllocatorDeathTest, UnlockedHeapRefusesAnotherThread)
{
    EXPECT_DEATH(
        {
            RkHeapAllocator heap(0, "UnitLike", kRegion); // parallel-lock only
            std::thread([&heap] { heap.alloc(16, 16); }).join();
        },
        "Allocator \"UnitLike\" was used by another thread without its lock");
}

TEST_F(HeapAllocatorDeathTest, FreeingAForeignPointerStops)
{
    EXPECT_DEATH(
        {
            RkHeapAllocator heap(0, "test", kRegion);
            int local = 0;
            heap.free(&local);
        },
        "does not hold");
}

#if defined(QT_ASAN)
// The heap poisons bytes it has not handed out, so byte 40 of a 40-byte block is reported although
// it lies inside the region.
TEST_F(HeapAllocatorDeathTest, OverrunInsideTheRegionIsCaught)
{
    EXPECT_DEATH(
        {
            RkHeapAllocator heap(0, "test", kRegion);
            auto* p = static_cast<volatile u8*>(heap.alloc(40, 16));
            heap.alloc(40, 16);
            p[40] = 1; // one past the end, still inside the heap's region
        },
        "use-after-poison");
}

TEST_F(HeapAllocatorDeathTest, UseAfterFreeInsideTheRegionIsCaught)
{
    EXPECT_DEATH(
        {
            RkHeapAllocator heap(0, "test", kRegion);
            auto* p = static_cast<volatile u8*>(heap.alloc(64, 16));
            heap.free(const_cast<u8*>(p));
            p[0] = 1;
        },
        "use-after-poison");
}
#endif

} // namespace
