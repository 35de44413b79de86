#pragma once
// The frame's texture sets: up to 1023 triples (base, normal, mask) that primitives name by
// number in their state word. Job threads register them while they record: a number is taken by
// an atomic increment and the triple is published with a release store once it is written, so
// a thread that finds it by number or by search reads it whole.
#include <atomic>

#include "render/commands/trans_texture_ref.h"

struct PrimTextureSet {
    TransTextureRef base, normal, mask;
    bool operator==(const PrimTextureSet&) const = default;
};

class PrimTextureSets {
public:
    static constexpr u32 kMaxSets = 1023; // numbers 1 .. kMaxSets; 0 means none

    // Forgets every set (the frame start, while nothing records).
    void clear();
    // The number of an equal set registered this frame, or a new one; 0 when every number is
    // taken. New sets mark their elements used by the frame of `buffer`.
    u32 find(const PrimTextureSet& set, u32 buffer);
    // The set of a number; null for 0, a number not taken or one not yet published.
    const PrimTextureSet* get(u32 number) const;
    u32 count() const;

private:
    struct Entry {
        PrimTextureSet set;
        std::atomic<bool> ready{false};
    };
    Entry mEntries[kMaxSets + 1];
    std::atomic<u32> mTaken{0};
};
