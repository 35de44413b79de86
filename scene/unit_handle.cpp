/*
 * Keeps the process-wide slot table behind cUnitHandle. Chunks of slots are added on demand and
 * never freed, free slots form a list linked by index, and each slot pairs a unit pointer with a
 * generation. acquire and release run under the table mutex, while resolve reads only atomics.
 * That is why a chunk pointer is published with a release store only after its slots are built.
 */
#include "scene/unit_handle.h"

#include <mutex>

#include "foundation/default_allocator.h"
#include "foundation/fatal.h"

namespace {

constexpr u32 kNoFree = 0xFFFFFFFFu;

// Chunks come from "Default" and live as long as the process: handles may be resolved after
// every category heap is gone.
struct SlotTable {
    std::mutex lock; // units are also made on job and loader threads
    std::atomic<cUnitSlots::Slot*> chunks[cUnitSlots::kMaxChunks] = {};
    u32 chunkCount = 0;
    u32 firstFree = kNoFree;
    u32 live = 0;
};

// Never destroyed: units may still be deleted by static destructors after main returns.
SlotTable& table()
{
    alignas(SlotTable) static unsigned char storage[sizeof(SlotTable)];
    // Placement new into static storage means the table's destructor never runs.
    static SlotTable* instance = new (storage) SlotTable;
    return *instance;
}

cUnitSlots::Slot* slotAt(u32 slot)
{
    // Slot 5000 is chunk 1, index 904.
    u32 chunk = slot / cUnitSlots::kSlotsPerChunk;
    if (chunk >= cUnitSlots::kMaxChunks)
        return nullptr;
    cUnitSlots::Slot* base = table().chunks[chunk].load(std::memory_order_acquire);
    return base ? base + slot % cUnitSlots::kSlotsPerChunk : nullptr;
}

// Adds a chunk and threads its slots onto the free list; the caller holds the lock.
void grow(SlotTable& t)
{
    if (t.chunkCount == cUnitSlots::kMaxChunks)
        rkFatal("More than %u units are alive at once.", cUnitSlots::kMaxChunks * cUnitSlots::kSlotsPerChunk);
    void* memory = rkDefaultAllocator().alloc(sizeof(cUnitSlots::Slot) * cUnitSlots::kSlotsPerChunk,
                                              alignof(cUnitSlots::Slot));
    if (!memory)
        rkFatal("No memory for the unit handle table.");
    auto* slots = static_cast<cUnitSlots::Slot*>(memory);
    const u32 first = t.chunkCount * cUnitSlots::kSlotsPerChunk;
    for (u32 i = 0; i < cUnitSlots::kSlotsPerChunk; ++i) {
        new (&slots[i]) cUnitSlots::Slot();
        // For the second chunk the slots are 4096 to 8191, each linked to the next, and 8191 links
        // to the old free head.
        slots[i].nextFree = i + 1 < cUnitSlots::kSlotsPerChunk ? first + i + 1 : t.firstFree;
    }
    t.firstFree = first;
    t.chunks[t.chunkCount++].store(slots, std::memory_order_release);
}

} // namespace

void cUnitSlots::acquire(cUnit* unit, u32& slot, u32& generation)
{
    SlotTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    if (t.firstFree == kNoFree)
        grow(t);
    slot = t.firstFree;
    Slot* s = slotAt(slot);
    t.firstFree = s->nextFree;
    ++t.live;
    generation = s->generation.load(std::memory_order_relaxed);
    s->unit.store(unit, std::memory_order_release);
}

void cUnitSlots::release(u32 slot)
{
    SlotTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    Slot* s = slotAt(slot);
    if (!s)
        return;
    u32 next = s->generation.load(std::memory_order_relaxed) + 1;
    // The unit is cleared before the generation moves on, so a resolver that still matches the old
    // generation gets null.
    s->unit.store(nullptr, std::memory_order_relaxed);
    // Generation 0 is skipped on wrap-around because a handle with generation 0 is empty.
    s->generation.store(next == 0 ? 1 : next, std::memory_order_release);
    s->nextFree = t.firstFree;
    t.firstFree = slot;
    --t.live;
}

cUnit* cUnitSlots::resolve(u32 slot, u32 generation)
{
    Slot* s = slotAt(slot);
    if (!s || s->generation.load(std::memory_order_acquire) != generation)
        return nullptr;
    return s->unit.load(std::memory_order_acquire);
}

u32 cUnitSlots::liveCount()
{
    SlotTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    return t.live;
}

cUnitHandle::cUnitHandle(const cUnit* unit)
{
    if (unit) {
        mSlot = unit->mHandleSlot;
        mGeneration = unit->mHandleGeneration;
    }
}

// An empty handle returns null without touching the table.
cUnit* cUnitHandle::get() const { return mGeneration ? cUnitSlots::resolve(mSlot, mGeneration) : nullptr; }

cUnit* cUnitHandle::getAlive() const
{
    cUnit* unit = get();
    // Units in the Kill-requested, Dying or Dead state still resolve through get, but this returns
    // null for them.
    return unit && unit->isAlive() ? unit : nullptr;
}
