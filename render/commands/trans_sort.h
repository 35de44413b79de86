#pragma once
// Ordering a frame: each recorder's key entries are sorted by key, keeping the recording order
// of equal keys, then the recorders' lists are merged into one, equal keys taken from the lower
// recorder first. The result is exactly a stable sort of all recorders' entries laid end to end
// in recorder order, so the same recordings always replay in the same order.
#include "render/commands/trans_records.h"

// Sorts `count` entries by key, stably (a radix sort on the key bytes that differ). `scratch`
// holds at least `count` entries; the result is in `keys`.
void transSortKeys(TransKeyEntry* keys, u32 count, TransKeyEntry* scratch);

struct TransKeyList {
    const TransKeyEntry* entries;
    u32 count;
};

// Merges sorted lists into `out`; on equal keys the list with the lower index goes first.
// Writes at most `capacity` entries (the lists are built to fit) and returns how many.
u32 transMergeKeys(const TransKeyList* lists, u32 listCount, TransKeyEntry* out, u32 capacity);
