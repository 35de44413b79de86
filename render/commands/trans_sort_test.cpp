// Sorting and merging: the merged frame list is a stable sort of every recorder's entries laid
// end to end in recorder order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "render/commands/trans_sort.h"

namespace {

using Entries = std::vector<TransKeyEntry>;

// Two lists match only if they have the same length and, position by position, the same key and
// record.
bool same(const Entries& a, const Entries& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const TransKeyEntry& x, const TransKeyEntry& y) {
               return x.key == y.key && x.record == y.record;
           });
}

// The expected result comes from std::stable_sort, which orders by key alone and keeps the input
// order of equal keys.
Entries stableSorted(Entries entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TransKeyEntry& a, const TransKeyEntry& b) { return a.key < b.key; });
    return entries;
}

// Keys drawn from `distinct` values (few values: many equal keys), spread over the key bits the
// way real keys are; records numbered in recording order so stability shows.
Entries randomEntries(std::mt19937& random, u32 count, u32 distinct, u32 firstRecord)
{
    // With `distinct` at 1 every key is equal, so all four radix passes are skipped.
    std::vector<u32> values(distinct);
    for (u32& v : values)
        v = random();
    Entries entries(count);
    for (u32 i = 0; i < count; ++i)
        entries[i] = {values[random() % distinct], firstRecord + i};
    return entries;
}

TEST(TransSort, SortsStablyByKey)
{
    std::mt19937 random(7);
    // Counts 0 and 1 take the early return. Larger counts, together with 1000 distinct keys,
    // spread the entries over many buckets in several passes.
    for (u32 count : {0u, 1u, 2u, 3u, 17u, 256u, 4099u}) {
        for (u32 distinct : {1u, 3u, 1000u}) {
            Entries entries = randomEntries(random, count, distinct, 0);
            Entries scratch(count);
            Entries sorted = entries;
            transSortKeys(sorted.data(), count, scratch.data());
            EXPECT_TRUE(same(sorted, stableSorted(entries))) << count << " entries, " << distinct << " keys";
        }
    }
}

TEST(TransSort, KeysDifferingInEveryByteSortInFull)
{
    // Keys differ in every byte, so no pass is skipped. The two 0x000000FF entries, records 3 and
    // 7, must keep that order.
    Entries entries = {{0xFF000001, 0}, {0x00FF0000, 1}, {0x0000FF00, 2}, {0x000000FF, 3},
                       {0xFF000000, 4}, {0x00000000, 5}, {0xFFFFFFFF, 6}, {0x000000FF, 7}};
    Entries scratch(entries.size());
    Entries sorted = entries;
    transSortKeys(sorted.data(), u32(sorted.size()), scratch.data());
    EXPECT_TRUE(same(sorted, stableSorted(entries)));
}

struct MergeCase {
    const char* name;
    std::vector<u32> counts; // per recorder
    u32 distinct;
};

TEST(TransSort, MergedListEqualsAStableSortOfTheRecordersInOrder)
{
    // The budget is the merge's capacity; the "full budgets" case fills it exactly with eight
    // recorders, the most transMergeKeys reads.
    const u32 budget = 65536;
    const MergeCase cases[] = {
        {"one recorder", {500}, 50},
        {"empty recorders among full ones", {0, 300, 0, 0, 200, 0, 0, 100}, 20},
        {"every recorder empty", {0, 0, 0}, 1},
        {"equal keys everywhere", {100, 100, 100, 100}, 1},
        {"full budgets", {budget / 8, budget / 8, budget / 8, budget / 8, budget / 8, budget / 8, budget / 8, budget / 8},
         4096},
        {"one recorder holds the whole budget", {budget, 0}, 300},
    };
    std::mt19937 random(11);
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Entries> recorders;
        Entries all;
        for (u32 count : c.counts) {
            // Starting each recorder's records at the running total numbers all entries in
            // concatenation order, so the merge must rebuild that order among equal keys.
            recorders.push_back(randomEntries(random, count, c.distinct, u32(all.size())));
            all.insert(all.end(), recorders.back().begin(), recorders.back().end());
        }
        std::vector<TransKeyList> lists;
        for (Entries& r : recorders) {
            Entries scratch(r.size());
            // Each recorder list is sorted before merging, because transMergeKeys reads sorted
            // lists.
            transSortKeys(r.data(), u32(r.size()), scratch.data());
            lists.push_back({r.data(), u32(r.size())});
        }
        Entries merged(budget);
        u32 count = transMergeKeys(lists.data(), u32(lists.size()), merged.data(), budget);
        // Trimming to the returned count keeps the unused tail of the budget out of the
        // comparison.
        merged.resize(count);
        EXPECT_TRUE(same(merged, stableSorted(all)));
    }
}

TEST(TransSort, MergeStopsAtTheCapacity)
{
    Entries a = {{1, 0}, {3, 1}}, b = {{2, 2}, {4, 3}};
    TransKeyList lists[] = {{a.data(), 2}, {b.data(), 2}};
    Entries out(3);
    // With capacity 3 the merge takes keys 1, 2 and 3 and stops; the third entry is list a's
    // second, record 1.
    EXPECT_EQ(transMergeKeys(lists, 2, out.data(), 3), 3u);
    EXPECT_EQ(out[2].record, 1u);
}

} // namespace
