#pragma once
// The area system: the tree of area classes, found in the class registry at construction, and
// a stack of live areas that is always a path from the top of that tree down to the current
// area. A jump keeps the part of the stack the new path shares with the old one, ends and
// deletes the rest from the top down and creates the missing areas from the bottom up; new
// areas run `init` once they report ready.
#include "foundation/system.h"
#include "scene/area.h"
#include "scene/area_tree.h"

class sArea : public cSystem {
    RK_CLASS(sArea)

public:
    using AreaInfo = cAreaTree::AreaInfo;
    static constexpr u32 kMaxAreas = 8;
    static inline sArea* sInstance = nullptr;

    sArea();
    ~sArea() override; // ends and deletes every area, as cleanup

    // Ends and deletes every area from the top down; drops a pending jump.
    void cleanup() override;
    // Initialises and moves the areas bottom first, then carries out a pending jump.
    void move() override;
    // Ends and re-creates every area on the stack; the path stays.
    virtual void reload();
    // The next move jumps to `areaClass`; a later request before then replaces this one, and
    // null withdraws it. A class that is not an area in the tree empties the stack.
    virtual void requestJump(RkClassInfo* areaClass);

    RkClassInfo* pendingJump() const { return mpJumpTarget; }
    // Ends and deletes the areas that have not run their init yet: one that never becomes ready
    // would otherwise hold back every later jump. The areas below them stay.
    void dropUnreadyAreas();
    // The top of the stack, or null.
    void addProperties(RkPropertyList& list) override;
    cArea* currentArea() const { return mAreaPt ? mpArea[mAreaPt - 1] : nullptr; }
    const cAreaTree& tree() const { return mTree; }

    // Published members.
    u32 mAreaPt = 0;                    // areas on the stack
    cArea* mpArea[kMaxAreas] = {};      // the stack, index 0 at the bottom

private:
    // Adds the area classes below `record` to the tree, depth first in registry order.
    void addAreaClasses(RkClassInfo* record);
    void addAreaClass(RkClassInfo* areaClass);
    void jumpTo(RkClassInfo* target);
    // Ends and deletes the areas above the first `keep`.
    void popAreas(u32 keep);
    // Creates `areaClass` in the next stack slot; false (with a log line) when it cannot be made.
    bool pushArea(RkClassInfo* areaClass);

    RkSystemPointer<sArea> mGlobal{this};
    cAreaTree mTree;
    RkClassInfo* mpJumpTarget = nullptr;
};
