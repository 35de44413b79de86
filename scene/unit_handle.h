#pragma once
// A weak reference to a unit. It reads null once the unit has been deleted, however and whenever
// that happened (the kill protocol, a clean-up, its creator), so a holder never touches freed
// memory, even when its own line was paused while the unit's line went on and deleted it.
//
// Every unit owns one slot of a process-wide table; a handle is the slot number and the slot's
// generation at the time the handle was taken. Deleting the unit advances the generation.
// Resolving is lock-free. Units on lines are deleted on the main thread outside job dispatches,
// so a unit that a job resolved stays valid until the dispatch ends.
#include <atomic>

#include "scene/unit.h"

class cUnitHandle {
public:
    cUnitHandle() = default;
    explicit cUnitHandle(const cUnit* unit); // null gives an empty handle

    // The unit, or null once it has been deleted.
    cUnit* get() const;
    template <class T> T* get() const { return rkCast<T>(get()); }
    // The unit while it is created or active; null once it has been killed or deleted.
    cUnit* getAlive() const;
    bool isEmpty() const { return mGeneration == 0; }
    void reset() { *this = cUnitHandle(); }

    friend bool operator==(const cUnitHandle&, const cUnitHandle&) = default;

private:
    u32 mSlot = 0;
    u32 mGeneration = 0; // 0: empty; slots never carry generation 0
};

// The slot table behind the handles. Only cUnit's constructor and destructor change it.
class cUnitSlots {
public:
    static constexpr u32 kSlotsPerChunk = 4096;
    static constexpr u32 kMaxChunks = 256; // about a million live units

    struct Slot {
        std::atomic<cUnit*> unit{nullptr};
        std::atomic<u32> generation{1};
        u32 nextFree = 0;
    };

    // A slot for a new unit; stops the program when the table is full.
    static void acquire(cUnit* unit, u32& slot, u32& generation);
    static void release(u32 slot);
    static cUnit* resolve(u32 slot, u32 generation);
    // Units that currently hold a slot (for tests and the tools).
    static u32 liveCount();
};
