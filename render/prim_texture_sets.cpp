#include "render/prim_texture_sets.h"

void PrimTextureSets::clear()
{
    const u32 taken = count();
    for (u32 i = 1; i <= taken; ++i)
        mEntries[i].ready.store(false, std::memory_order_relaxed);
    mTaken.store(0, std::memory_order_release);
}

u32 PrimTextureSets::count() const
{
    const u32 taken = mTaken.load(std::memory_order_acquire);
    return taken < kMaxSets ? taken : kMaxSets;
}

u32 PrimTextureSets::find(const PrimTextureSet& set, u32 buffer)
{
    // A set another thread is still writing is not ready yet: it is passed over, and at worst
    // the same triple gets a second number.
    const u32 taken = count();
    for (u32 i = 1; i <= taken; ++i)
        if (mEntries[i].ready.load(std::memory_order_acquire) && mEntries[i].set == set)
            return i;
    const u32 number = mTaken.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (number > kMaxSets) {
        mTaken.store(kMaxSets, std::memory_order_relaxed); // keeps the counter from wrapping
        return 0;
    }
    Entry& entry = mEntries[number];
    entry.set = set;
    for (const TransTextureRef* t : {&set.base, &set.normal, &set.mask})
        t->markUsed(buffer);
    entry.ready.store(true, std::memory_order_release);
    return number;
}

const PrimTextureSet* PrimTextureSets::get(u32 number) const
{
    if (number == 0 || number > kMaxSets || !mEntries[number].ready.load(std::memory_order_acquire))
        return nullptr;
    return &mEntries[number].set;
}
