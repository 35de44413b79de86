/*
 * Keeps the tree of area classes in a fixed node table whose slot 0 is the root; the tree's shape
 * lives only in each node's parent, child and sibling pointers. place makes nodes through
 * findOrAdd and removes every node it added when it refuses a link, so a refused call leaves the
 * table as it was. find scans the used slots in order, and pathTo walks parent pointers up to the
 * root.
 */
#include "scene/area_tree.h"

// Registered under the name the area system's tools and files know it by.
constinit RkClassInfo cAreaTree::AreaInfo::sClassInfo{};
namespace {
[[maybe_unused]] const RkClassInfo& gAreaInfoRegistered =
    RkClassInfo::registerClass(cAreaTree::AreaInfo::sClassInfo, "sArea::AreaInfo", &RkObject::sClassInfo,
                               sizeof(cAreaTree::AreaInfo), 0, &cAreaTree::AreaInfo::classNewInstance);
} // namespace

void cAreaTree::reset(RkClassInfo* rootClass)
{
    for (u32 i = 0; i < mCount; ++i)
        mNodes[i] = AreaInfo();
    mNodes[0].mName = "AreaRoot";
    mNodes[0].mpClass = rootClass;
    mCount = 1;
}

const cAreaTree::AreaInfo* cAreaTree::find(const RkClassInfo* areaClass) const
{
    for (u32 i = 0; i < mCount; ++i)
        if (mNodes[i].mpClass == areaClass)
            return &mNodes[i];
    return nullptr;
}

cAreaTree::AreaInfo* cAreaTree::findOrAdd(RkClassInfo* areaClass)
{
    if (const AreaInfo* node = find(areaClass))
        return const_cast<AreaInfo*>(node);
    if (mCount == kMaxNodes)
        return nullptr;
    AreaInfo& node = mNodes[mCount++];
    node.mpClass = areaClass;
    return &node;
}

cAreaTree::PlaceResult cAreaTree::place(RkClassInfo* areaClass, const char* name, RkClassInfo* parentClass)
{
    const u32 countBefore = mCount;
    AreaInfo* node = findOrAdd(areaClass);
    AreaInfo* parent = node ? findOrAdd(parentClass) : nullptr;
    PlaceResult result = PlaceResult::kPlaced;
    // A parent node made on demand has no parent yet, so the upward walk stops at it or at the
    // root. Example: place(a, "a", a) finds a single node for both, the walk meets that node at
    // once, and the node added for a is removed again.
    if (!parent)
        result = PlaceResult::kTableFull;
    else if (node->mpParent || node == &mNodes[0])
        result = PlaceResult::kAlreadyPlaced;
    else
        for (const AreaInfo* up = parent; up; up = up->mpParent)
            if (up == node)
                result = PlaceResult::kLoop; // the path to the class would never end
    if (result != PlaceResult::kPlaced) {
        while (mCount > countBefore)
            mNodes[--mCount] = AreaInfo();
        return result;
    }

    node->mName = name ? name : "";
    node->mpParent = parent;
    AreaInfo** link = &parent->mpChild;
    AreaInfo* previous = nullptr;
    // Appends at the end of the child list, so siblings keep the order in which they were placed.
    while (*link) {
        previous = *link;
        link = &(*link)->mpNext;
    }
    *link = node;
    node->mpPrev = previous;
    return result;
}

int cAreaTree::pathTo(const RkClassInfo* areaClass, const AreaInfo** path, int capacity) const
{
    const AreaInfo* node = find(areaClass);
    if (!node)
        return -1;
    int depth = 0;
    // This walk ends because place never links a loop; reaching null means some node on the way
    // was never placed itself.
    for (const AreaInfo* up = node; up != &mNodes[0]; up = up->mpParent) {
        if (!up)
            return -1;
        ++depth;
    }
    // A path too long for `path` is not written, but the depth is still returned so the caller can
    // report it.
    if (depth <= capacity) {
        int i = depth;
        for (const AreaInfo* up = node; up != &mNodes[0]; up = up->mpParent)
            path[--i] = up;
    }
    return depth;
}
