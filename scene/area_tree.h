#pragma once
// The tree of area classes: one node per area class, linked under the node of the class it
// names as its parent; the root stands for cArea itself. Nodes live in a fixed table.
#include "foundation/object.h"

class cAreaTree {
public:
    static constexpr u32 kMaxNodes = 512;

    // One node (registered as "sArea::AreaInfo").
    class AreaInfo : public RkObject {
        RK_CLASS(AreaInfo)

    public:
        const char* mName = "";
        RkClassInfo* mpClass = nullptr;
        AreaInfo* mpParent = nullptr;
        AreaInfo* mpChild = nullptr; // first child
        AreaInfo* mpNext = nullptr;  // next sibling
        AreaInfo* mpPrev = nullptr;  // previous sibling
    };

    // The tree holds only the root: the node of `rootClass`, named "AreaRoot".
    void reset(RkClassInfo* rootClass);
    const AreaInfo& root() const { return mNodes[0]; }
    u32 nodeCount() const { return mCount; }
    const AreaInfo* find(const RkClassInfo* areaClass) const;

    enum class PlaceResult { kPlaced, kTableFull, kAlreadyPlaced, kLoop };
    // Links the node of `areaClass` (made on demand, as is the parent's) at the end of the child
    // list of `parentClass`'s node. Nothing changes unless the result is kPlaced.
    PlaceResult place(RkClassInfo* areaClass, const char* name, RkClassInfo* parentClass);

    // The depth of `areaClass` below the root (the root is 0), or -1 when its node does not
    // reach the root. With a depth of at most `capacity`, `path` receives the nodes from the
    // root's child down to the class.
    int pathTo(const RkClassInfo* areaClass, const AreaInfo** path, int capacity) const;

private:
    AreaInfo* findOrAdd(RkClassInfo* areaClass);

    AreaInfo mNodes[kMaxNodes];
    u32 mCount = 0;
};
