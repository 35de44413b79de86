#pragma once
// A walk along one move line. The unit after the current one is taken before the current one
// is handled; when that unit leaves the line (removed or deleted by the current one, or by a
// job) the walk moves on to the unit after it, so it never strays onto another line or stops
// early. Walks of one line may nest.
#include "scene/unit_system.h"

class MoveLineWalk {
public:
    MoveLineWalk(sUnit& system, sUnit::MoveLine& line);
    ~MoveLineWalk();
    MoveLineWalk(const MoveLineWalk&) = delete;
    MoveLineWalk& operator=(const MoveLineWalk&) = delete;

    // The next unit, or null at the end of the line.
    cUnit* next();
    // Called by sUnit::removeUnit, under the system lock, before `unit` is unlinked.
    static void unitLeaving(sUnit::MoveLine& line, const cUnit* unit);

private:
    sUnit& mSystem;
    sUnit::MoveLine& mLine;
    cUnit* mpNext;
    MoveLineWalk* mpOuter;
};
