#pragma once
// The objects a read of an object file has met (numbered, filled or made): the reader keeps
// their addresses. Some live in a growable array of embedded objects their owner keeps, which
// must then never be resized: its elements would move, and every kept address would dangle.
#include <unordered_set>

#include "foundation/property.h"

class RkMetObjects {
public:
    void insert(const RkObject* object) { mObjects.insert(object); }
    // Whether `entry` is an array of embedded objects its owner keeps (and may move when it
    // resizes it) holding an object met already.
    bool heldIn(RkProperty& entry) const
    {
        if (entry.type != RK_PT_CLASS || !entry.isAccessor())
            return false;
        for (u32 i = 0, n = entry.count(); i < n; ++i) {
            entry.p4 = i;
            if (mObjects.count(static_cast<const RkObject*>(entry.address())))
                return true;
        }
        return false;
    }

private:
    std::unordered_set<const RkObject*> mObjects;
};
