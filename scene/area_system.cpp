/*
 * Builds, at construction, a tree of area classes by making one throwaway instance of each
 * concrete cArea subclass to read its parent and name, then keeps the live areas as a stack down
 * from the tree's top. Each move inits every area once it is ready and moves it every frame,
 * bottom up, stopping at the first area that is not ready. A requested jump waits until the top
 * area has run init; it keeps the longest bottom run of the stack that matches the path to the
 * target, pops the rest with exit, and pushes new instances. reload rebuilds the same classes from
 * scratch; cleanup empties the stack.
 */
#include "scene/area_system.h"

#include <cstdarg>
#include <cstdio>

RK_REGISTER_CLASS(sArea, cSystem)

namespace {

// The format attribute lets GCC and Clang check each call's arguments against its format string.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("sArea: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

// Covers a null record or a null name, so %s is never handed a null pointer.
const char* nameOf(const RkClassInfo* record) { return record && record->name() ? record->name() : "(none)"; }

} // namespace

sArea::sArea()
{
    // cArea's record is the tree's top; every class placed later hangs below it.
    mTree.reset(&cArea::sClassInfo);
    addAreaClasses(&cArea::sClassInfo);
}

sArea::~sArea() { cleanup(); }

void sArea::addAreaClasses(RkClassInfo* record)
{
    // Abstract classes are not made; their subclasses are still visited.
    for (RkClassInfo* child = record->child(); child; child = child->next()) {
        if (!child->isAbstract())
            addAreaClass(child);
        addAreaClasses(child);
    }
}

// A temporary instance tells the class's name and parent.
void sArea::addAreaClass(RkClassInfo* areaClass)
{
    cArea* probe = rkCast<cArea>(areaClass->newInstance());
    if (!probe) {
        logLine("%s could not be made; it is left out of the area tree.", nameOf(areaClass));
        return;
    }
    RkClassInfo* parent = probe->getParentArea();
    if (!parent || !parent->isKindOf(&cArea::sClassInfo)) {
        logLine("%s nests under %s, which is no area class; it goes to the top.", nameOf(areaClass), nameOf(parent));
        parent = &cArea::sClassInfo;
    }
    // A full table or a loop only logs and leaves the class out; the probe is deleted in every
    // case.
    switch (mTree.place(areaClass, probe->getAreaName(), parent)) {
    case cAreaTree::PlaceResult::kPlaced:
    case cAreaTree::PlaceResult::kAlreadyPlaced:
        break;
    case cAreaTree::PlaceResult::kTableFull:
        logLine("more than %u area classes; %s is left out of the area tree.", cAreaTree::kMaxNodes,
                nameOf(areaClass));
        break;
    case cAreaTree::PlaceResult::kLoop:
        logLine("%s would nest under itself through %s; it is left out of the area tree.", nameOf(areaClass),
                nameOf(parent));
        break;
    }
    delete probe;
}

void sArea::requestJump(RkClassInfo* areaClass) { mpJumpTarget = areaClass; }

void sArea::move()
{
    for (u32 i = 0; i < mAreaPt; ++i) {
        cArea* area = mpArea[i];
        if (!area->mInit) {
            if (!area->isReady())
                break; // the areas above wait for this one
            area->init();
            area->mInit = true;
        }
        area->move();
    }
    if (!mpJumpTarget)
        return;
    // The top area's init implies all those below have run theirs, since move inits strictly
    // bottom up.
    if (mAreaPt && !mpArea[mAreaPt - 1]->mInit)
        return; // a jump never interrupts an area before its init
    // Taken before the jump: a request made by an area's exit or constructor is for the next one.
    RkClassInfo* target = mpJumpTarget;
    mpJumpTarget = nullptr;
    jumpTo(target);
}

void sArea::jumpTo(RkClassInfo* target)
{
    const AreaInfo* path[kMaxAreas];
    // pathTo fills path from the top of the tree down, matching mpArea from index 0. Example:
    // stack [Title, Menu], target path [Title, Options]: keep is 1, Menu is popped, Options
    // pushed. isKindOf lets a live subclass instance count as a match.
    int depth = mTree.pathTo(target, path, kMaxAreas);
    if (depth > int(kMaxAreas)) {
        logLine("%s lies %d areas deep and the stack holds %u; the jump is refused.", nameOf(target), depth,
                kMaxAreas);
        return;
    }
    if (depth < 0) {
        logLine("%s is no area class in the tree; the stack is emptied.", nameOf(target));
        // With depth 0 everything is popped and nothing is pushed.
        depth = 0;
    }
    const u32 d = u32(depth);
    u32 keep = 0;
    while (keep < d && keep < mAreaPt && mpArea[keep]->isKindOf(path[keep]->mpClass))
        ++keep;
    // Jumping to the current top, e.g. path [Title, Menu] on stack [Title, Menu]: keep 2 drops to
    // 1, so Menu is deleted and made anew.
    if (keep != 0 && d == mAreaPt && keep == mAreaPt)
        --keep; // already there: the top area is made again
    popAreas(keep);
    // Stops at the first failed push, so the stack never has a gap.
    for (u32 j = keep; j < d; ++j)
        if (!pushArea(path[j]->mpClass))
            break;
}

// Pops everything from the first area that has not run init upward.
void sArea::dropUnreadyAreas()
{
    u32 keep = 0;
    while (keep < mAreaPt && mpArea[keep]->mInit)
        ++keep;
    popAreas(keep);
}

// Pops from the top, so each exit runs while the areas below are still alive.
void sArea::popAreas(u32 keep)
{
    while (mAreaPt > keep) {
        cArea* area = mpArea[mAreaPt - 1];
        area->exit();
        delete area;
        mpArea[--mAreaPt] = nullptr;
    }
}

bool sArea::pushArea(RkClassInfo* areaClass)
{
    cArea* area = rkCast<cArea>(areaClass->newInstance());
    if (!area) {
        logLine("%s could not be made; the stack ends below it.", nameOf(areaClass));
        return false;
    }
    area->mAreaPt = s32(mAreaPt);
    mpArea[mAreaPt++] = area;
    return true;
}

// Classes are recorded first because popping deletes the instances; the new ones start without
// init.
void sArea::reload()
{
    RkClassInfo* classes[kMaxAreas];
    const u32 count = mAreaPt;
    for (u32 i = 0; i < count; ++i)
        classes[i] = mpArea[i]->getClassInfo();
    popAreas(0);
    for (u32 i = 0; i < count; ++i)
        if (!pushArea(classes[i]))
            break;
}

void sArea::cleanup()
{
    popAreas(0);
    // Cleared after popping, so a jump requested by an exit during the clean-up is dropped.
    mpJumpTarget = nullptr;
}
