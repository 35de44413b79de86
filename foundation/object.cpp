/*
 * Keeps every registered class in two structures at once: a tree of parent, first-child and
 * next-sibling links under an unnamed root, and 256 hash chains keyed by the low byte of the class
 * id. registerClass fills a record and links it into both during static initialisation.
 * findClassById walks one chain; findClassByName and createByName search the tree depth first;
 * sortClassTree later orders each level's siblings by name.
 */
#include "foundation/object.h"

#include <cstring>

#include "foundation/crc.h"
#include "foundation/fatal.h"

namespace {

// constinit makes the root and the bucket heads zero before any dynamic initialisation, so
// registrations running from other files in any order find them ready.
constinit RkClassInfo gRoot{};
constinit RkClassInfo* gBuckets[256] = {};

} // namespace

// RkObject is abstract for lookups by name yet creatable through its own record.
constinit RkClassInfo RkObject::sClassInfo{};
namespace {
[[maybe_unused]] const RkClassInfo& gObjectRegistered = RkClassInfo::registerClass(
    RkObject::sClassInfo, "RkObject", nullptr, sizeof(RkObject), RK_CLASS_ABSTRACT, &RkObject::classNewInstance);
}

void RkObject::addProperties(RkPropertyList&) {}

RkClassInfo* RkClassInfo::root() { return &gRoot; }

u32 RkClassInfo::classIdOf(const char* name) { return rkCrc(name, std::strlen(name)) & 0x7FFFFFFFu; }

RkClassInfo& RkClassInfo::registerClass(RkClassInfo& record, const char* name, RkClassInfo* parent,
                                        size_t size, u8 attr, Factory factory)
{
    // Size and attributes share one word, 24 bits for the size and 8 for attr, so a size above
    // 16777215 bytes would not fit.
    if (size > 0xFFFFFF)
        rkFatal("Class %s is too large to register (%zu bytes).", name, size);
    record.mSizeAttr = u32(size) | (u32(attr) << 24);
    record.mName = name;
    record.mFactory = factory;
    record.mId = classIdOf(name);

    // The bucket is the id's low byte; the whole chain is checked for the same id before the
    // record is appended at its tail.
    RkClassInfo** bucket = &gBuckets[record.mId & 0xFF];
    for (RkClassInfo* other = *bucket; other; other = other->mHashNext)
        if (other->mId == record.mId)
            rkFatal("Class %s has the same class id 0x%08X as %s; data files could not tell them apart.",
                    name, record.mId, other->mName);
    while (*bucket)
        bucket = &(*bucket)->mHashNext;
    *bucket = &record;

    // The parent record exists statically even before its own registration runs, and registerClass
    // never touches mChild, so children linked to a parent that registers later stay linked.
    record.mParent = parent ? parent : &gRoot;
    RkClassInfo** sibling = &record.mParent->mChild;
    while (*sibling)
        sibling = &(*sibling)->mNext;
    *sibling = &record;
    // Registration appends, so siblings stay in registration order until sortClassTree reorders
    // them.
    record.mNext = nullptr;
    return record;
}

RkClassInfo* RkClassInfo::findClassById(u32 id)
{
    for (RkClassInfo* record = gBuckets[id & 0xFF]; record; record = record->mHashNext)
        if (record->mId == id)
            return record;
    return nullptr;
}

RkClassInfo* RkClassInfo::findClassByName(const RkClassInfo* start, const char* name)
{
    if (!name || !start)
        return nullptr;
    // A preorder search: the start itself, then each child's subtree in sibling order; the first
    // match wins, and the root's null name never matches.
    if (start->mName && std::strcmp(start->mName, name) == 0)
        return const_cast<RkClassInfo*>(start);
    for (RkClassInfo* child = start->mChild; child; child = child->mNext)
        if (RkClassInfo* found = findClassByName(child, name))
            return found;
    return nullptr;
}

RkObject* RkClassInfo::createByName(const char* name)
{
    RkClassInfo* record = findClassByName(root(), name);
    // Unknown names and abstract classes both give null.
    return record && !record->isAbstract() ? record->newInstance() : nullptr;
}

bool RkClassInfo::isKindOf(const RkClassInfo* target) const
{
    // Walks up from the record itself through each parent, stopping after the root, whose parent
    // is null.
    for (const RkClassInfo* record = this; record; record = record->mParent)
        if (record == target)
            return true;
    return false;
}

namespace {
// The root's name is null; it only ever heads the tree, so it never takes part in a comparison.
bool nameLess(const RkClassInfo* a, const RkClassInfo* b)
{
    return std::strcmp(a->name() ? a->name() : "", b->name() ? b->name() : "") < 0;
}
} // namespace

struct RkClassRegistryAccess {
    static void sort(RkClassInfo* record)
    {
        RkClassInfo* remaining = record->mChild;
        RkClassInfo* sortedHead = nullptr;
        RkClassInfo** sortedTail = &sortedHead;
        while (remaining) {
            // Selection: the smallest name; among equals the first met stays first.
            RkClassInfo** smallest = &remaining;
            // The strict comparison keeps the earliest of equal names: with remaining B, A1, A2
            // the pass takes A1 and leaves B, A2.
            for (RkClassInfo** link = &remaining; *link; link = &(*link)->mNext)
                if (nameLess(*link, *smallest))
                    smallest = link;
            RkClassInfo* taken = *smallest;
            *smallest = taken->mNext;
            taken->mNext = nullptr;
            *sortedTail = taken;
            sortedTail = &taken->mNext;
        }
        record->mChild = sortedHead;
        // Each level is sorted on its own first; the recursion then orders every child's children.
        for (RkClassInfo* child = sortedHead; child; child = child->mNext)
            sort(child);
    }
};

void RkClassInfo::sortClassTree(RkClassInfo* record)
{
    // A null record is ignored.
    if (record)
        RkClassRegistryAccess::sort(record);
}
