/*
 * Sorts key entries with a least-significant-byte-first radix sort that alternates between `keys`
 * and `scratch`. It then merges already sorted lists by repeatedly taking the smallest head among
 * them.
 */
#include "render/commands/trans_sort.h"

#include <cstring>

void transSortKeys(TransKeyEntry* keys, u32 count, TransKeyEntry* scratch)
{
    // Zero or one entry is already sorted; this also guarantees the from[0] read below is valid.
    if (count < 2)
        return;
    // One read counts all four key bytes; a byte that is the same in every key (the scene and
    // sub-scene bits mostly are) costs no pass.
    u32 histogram[4][256] = {};
    for (u32 i = 0; i < count; ++i) {
        u32 key = keys[i].key;
        ++histogram[0][key & 0xFF];
        ++histogram[1][key >> 8 & 0xFF];
        ++histogram[2][key >> 16 & 0xFF];
        ++histogram[3][key >> 24];
    }
    TransKeyEntry* from = keys;
    TransKeyEntry* to = scratch;
    for (u32 digit = 0; digit < 4; ++digit) {
        u32* counts = histogram[digit];
        u32 shift = digit * 8;
        // If the first key's bucket holds every entry, all keys share this byte and the pass would
        // not change the order.
        if (counts[from[0].key >> shift & 0xFF] == count)
            continue;
        // An exclusive prefix sum turns counts into start offsets; for example, counts 3, 0, 2
        // become 0, 3, 3.
        u32 offset = 0;
        for (u32 b = 0; b < 256; ++b) {
            u32 n = counts[b];
            counts[b] = offset;
            offset += n;
        }
        // Entries are scattered in input order, which keeps equal keys in order and makes each
        // pass stable.
        for (u32 i = 0; i < count; ++i) {
            const TransKeyEntry& entry = from[i];
            to[counts[entry.key >> shift & 0xFF]++] = entry;
        }
        TransKeyEntry* swap = from;
        from = to;
        to = swap;
    }
    // After an odd number of passes the result sits in `scratch` and is copied back.
    if (from != keys)
        std::memcpy(keys, from, size_t(count) * sizeof(TransKeyEntry));
}

u32 transMergeKeys(const TransKeyList* lists, u32 listCount, TransKeyEntry* out, u32 capacity)
{
    constexpr u32 kMaxLists = 8;
    u32 next[kMaxLists] = {};
    // Only the first kMaxLists lists are read.
    if (listCount > kMaxLists)
        listCount = kMaxLists;
    u32 written = 0;
    // Each output entry costs one scan over all list heads; the loop ends at `capacity` or when
    // every list is used up.
    while (written < capacity) {
        s32 best = -1;
        u32 bestKey = 0;
        for (u32 l = 0; l < listCount; ++l) {
            if (next[l] >= lists[l].count)
                continue;
            u32 key = lists[l].entries[next[l]].key;
            // Strictly smaller only: on a tie the earlier list keeps its place.
            if (best < 0 || key < bestKey) {
                best = s32(l);
                bestKey = key;
            }
        }
        if (best < 0)
            break;
        out[written++] = lists[best].entries[next[best]++];
    }
    return written;
}
