/*
 * Keeps the move lines as doubly linked lists threaded through the units' own mpNext and mpPrev,
 * with each unit's line number stored in its flags. addUnit and removeUnit edit the lists under
 * the system lock. MoveLineWalk lets a line be iterated while units leave it: every live walk
 * registers on its line, and removeUnit advances any walk whose next unit is the one leaving.
 * killLine and killAll only request kills, while cleanup and the destructor delete units outright.
 */
#include "scene/unit_system.h"

#include "foundation/main_system.h"
#include "scene/move_line_walk.h"

RK_REGISTER_CLASS(sUnit, cSystem)
RK_REGISTER_CLASS(sUnit::MoveLine, RkObject)

namespace {
constexpr const char* kLineNames[sUnit::kLineCount] = {
    "Line0",  "Line1",  "Line2",  "Line3",  "Line4",  "Line5",  "Line6",  "Line7",  "Line8",  "Line9",  "Line10",
    "Line11", "Line12", "Line13", "Line14", "Line15", "Line16", "Line17", "Line18", "Line19", "Line20", "Line21",
    "Line22", "Line23", "Line24", "Line25", "Line26", "Line27", "Line28", "Line29", "Line30", "Line31"};
} // namespace

u32 sUnit::MoveLine::unitCount() const
{
    u32 count = 0;
    for (cUnit* unit = mpFirst; unit; unit = unit->mpNext)
        ++count;
    return count;
}

cUnit* sUnit::MoveLine::unitAt(u32 index) const
{
    cUnit* unit = mpFirst;
    // An index past the end returns null.
    for (; unit && index; --index)
        unit = unit->mpNext;
    return unit;
}

sUnit::sUnit()
{
    for (u32 i = 0; i < kLineCount; ++i) {
        mMoveLine[i].mNumber = i;
        mMoveLine[i].mName = kLineNames[i];
    }
}

sUnit::~sUnit() { cleanup(); }

// A number past the last line gives an empty name.
const char* sUnit::lineName(u32 line) const { return line < kLineCount ? kLineNames[line] : ""; }

bool sUnit::addUnit(cUnit* unit, u32 line)
{
    if (!unit || line >= kLineCount)
        return false;
    Lock lock(*this);
    // A unit already on a line is refused, so it never sits in two lists.
    if (unit->moveLine() != cUnit::kNoLine)
        return false;
    MoveLine& target = mMoveLine[line];
    unit->mpPrev = target.mpLast;
    unit->mpNext = nullptr;
    if (target.mpLast)
        target.mpLast->mpNext = unit;
    else
        target.mpFirst = unit;
    target.mpLast = unit;
    unit->setLine(line);
    return true;
}

bool sUnit::removeUnit(cUnit* unit)
{
    if (!unit)
        return false;
    Lock lock(*this);
    u32 number = unit->moveLine();
    if (number >= kLineCount)
        return false;
    MoveLine& line = mMoveLine[number];
    // Walks are moved past the unit while its mpNext still points into the line. Doing this after
    // the unlink would leave them at null and end their walk early.
    MoveLineWalk::unitLeaving(line, unit);
    (unit->mpPrev ? unit->mpPrev->mpNext : line.mpFirst) = unit->mpNext;
    (unit->mpNext ? unit->mpNext->mpPrev : line.mpLast) = unit->mpPrev;
    unit->mpNext = nullptr;
    unit->mpPrev = nullptr;
    unit->setLine(cUnit::kNoLine);
    return true;
}

void sUnit::killLine(u32 number)
{
    if (number >= kLineCount)
        return;
    Lock lock(*this);
    for (MoveLineWalk walk(*this, mMoveLine[number]); cUnit* unit = walk.next();)
        unit->kill();
}

void sUnit::killAll()
{
    Lock lock(*this);
    for (u32 i = 0; i < kLineCount; ++i)
        killLine(i);
}

void sUnit::cleanup()
{
    // Taking the head each time also copes with destructors that delete units of their own.
    for (MoveLine& line : mMoveLine) {
        // The unit leaves its line before deletion, so its destructor finds kNoLine and does not
        // call removeUnit again.
        while (cUnit* unit = line.mpFirst) {
            removeUnit(unit);
            unit->setState(cUnit::kDead);
            delete unit;
        }
    }
}

void sUnit::drawAll(cDrawContext& context)
{
    for (MoveLine& line : mMoveLine) {
        // Lines with mTrans clear are skipped whole, whatever their units' own bits.
        if (!line.mTrans)
            continue;
        for (MoveLineWalk walk(*this, line); cUnit* unit = walk.next();)
            if (unit->drawsIn(context))
                unit->draw(context);
    }
}

MoveLineWalk::MoveLineWalk(sUnit& system, sUnit::MoveLine& line) : mSystem(system), mLine(line)
{
    cSystem::Lock lock(mSystem);
    mpNext = line.mpFirst;
    mpOuter = line.mpWalks;
    // Walks on a line form a stack through mpOuter, so nested walks over the same line are each
    // kept up to date.
    line.mpWalks = this;
}

MoveLineWalk::~MoveLineWalk()
{
    cSystem::Lock lock(mSystem);
    // The walk is searched for rather than popped, so walks may end in any order.
    for (MoveLineWalk** link = &mLine.mpWalks; *link; link = &(*link)->mpOuter) {
        if (*link == this) {
            *link = mpOuter;
            break;
        }
    }
}

cUnit* MoveLineWalk::next()
{
    cSystem::Lock lock(mSystem);
    cUnit* unit = mpNext;
    if (unit)
        mpNext = unit->mpNext;
    return unit;
}

void MoveLineWalk::unitLeaving(sUnit::MoveLine& line, const cUnit* unit)
{
    for (MoveLineWalk* walk = line.mpWalks; walk; walk = walk->mpOuter)
        if (walk->mpNext == unit)
            walk->mpNext = unit->mpNext;
}
