#pragma once
// A growable array of object pointers published as "classref" elements: the form text-described
// sources use for their lists of owned objects (tracks and keys, camera-list entries).
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "foundation/property.h"

template <class Owner, std::vector<RkObject*> Owner::*Member>
RkProperty* rkAddObjectArray(RkPropertyList& list, const char* name, Owner* owner)
{
    return list.addAccessorArray(
        name, RK_PT_CLASSREF, 0, owner,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = (static_cast<Owner*>(o)->*Member)[i]; },
        [](RkObject* o) { return u32((static_cast<Owner*>(o)->*Member).size()); },
        [](RkObject* o, u32 i, const void* in) { (static_cast<Owner*>(o)->*Member)[i] = *static_cast<RkObject* const*>(in); },
        [](RkObject* o, u32 n) {
            // Filled once: a second list would replace objects nobody could delete any more. It
            // gets a count that never matches, so the text fails to read.
            auto& objects = static_cast<Owner*>(o)->*Member;
            objects.resize(objects.empty() ? n : std::max<size_t>(objects.size(), n) + 1, nullptr);
        });
}

// Deletes every object `root` reaches through the object lists `childrenOf` gives (null: none),
// each once, whatever shape a text gave the graph (an object may be listed in several places);
// `root` itself stays. The lists are emptied before anything is deleted, so no destructor follows
// them again.
template <class ChildLists> void rkDeleteReachedObjects(RkObject* root, ChildLists childrenOf)
{
    std::unordered_set<RkObject*> reached{root};
    std::vector<RkObject*> pending{root};
    while (!pending.empty()) {
        RkObject* object = pending.back();
        pending.pop_back();
        if (std::vector<RkObject*>* children = childrenOf(object)) {
            for (RkObject* child : *children)
                if (child && reached.insert(child).second)
                    pending.push_back(child);
            children->clear();
        }
    }
    reached.erase(root);
    for (RkObject* object : reached)
        delete object;
}
