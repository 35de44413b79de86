// The three move passes over the lines.
#include "foundation/main_system.h"
#include "scene/move_line_walk.h"
#include "scene/unit_system.h"

namespace {

void moveJob(void* unit) { static_cast<cUnit*>(unit)->move(); }
void moveBJob(void* unit) { static_cast<cUnit*>(unit)->moveB(); }

// Runs a pass step of a line's units: at once, or as jobs when the line is parallel (and a main
// system exists to run them). A full job list is dispatched on the spot, so a line with more
// units than the list holds is still moved completely and the list never grows in a frame.
class UnitJobs {
public:
    explicit UnitJobs(bool parallel) : mMain(parallel ? sMain::sInstance : nullptr) {}

    void run(void (*job)(void*), cUnit* unit)
    {
        if (!mMain) {
            job(unit);
            return;
        }
        mMain->addJob(job, unit);
        if (mMain->jobCount() >= sMain::kJobListCapacity)
            mMain->dispatchJobs(0);
    }
    // Runs what is queued and waits for it, before the next line starts.
    void finish()
    {
        if (mMain)
            mMain->dispatchJobs(0);
    }

private:
    sMain* mMain;
};

} // namespace

bool sUnit::unitsMoveNow()
{
    sMain* main = sMain::sInstance;
    return !main || main->unitsMove();
}

sUnit::MoveLine* sUnit::lineToMove(u32 number)
{
    if (number >= kLineCount || !unitsMoveNow())
        return nullptr;
    MoveLine& line = mMoveLine[number];
    return line.mPause || !line.mpFirst ? nullptr : &line;
}

void sUnit::move()
{
    if (!unitsMoveNow())
        return;
    for (u32 i = 0; i < kLineCount; ++i)
        moveLine(i);
}

void sUnit::moveLine(u32 number)
{
    MoveLine* line = lineToMove(number);
    if (!line)
        return;
    const sMain* main = sMain::sInstance;
    const f32 step = line->mDeltaTime * (main ? main->mDeltaTime : 1.0f);
    UnitJobs jobs(line->mParallel);
    for (MoveLineWalk walk(*this, *line); cUnit* unit = walk.next();) {
        unit->mDeltaTime = step;
        switch (unit->state()) {
        case cUnit::kCreated:
            if (!unit->changeState(cUnit::kCreated, cUnit::kActive))
                continue; // killed before its first move: never initialised
            unit->init();
            break;
        case cUnit::kKillRequested:
            unit->setState(cUnit::kDying);
            continue;
        case cUnit::kDying:
            unit->setState(cUnit::kDead);
            removeUnit(unit);
            delete unit;
            continue;
        default:
            break;
        }
        if (unit->isMoved())
            jobs.run(&moveJob, unit);
    }
    jobs.finish();
}

void sUnit::moveLineB(u32 number)
{
    MoveLine* line = lineToMove(number);
    if (!line)
        return;
    UnitJobs jobs(line->mParallel);
    for (MoveLineWalk walk(*this, *line); cUnit* unit = walk.next();)
        if (unit->isMoved())
            jobs.run(&moveBJob, unit);
    jobs.finish();
}

void sUnit::moveLineC(u32 number)
{
    MoveLine* line = lineToMove(number);
    if (!line)
        return;
    for (MoveLineWalk walk(*this, *line); cUnit* unit = walk.next();)
        if (unit->isMoved())
            unit->moveC();
}

void sUnit::moveAllC()
{
    for (u32 i = 0; i < kLineCount; ++i)
        moveLineC(i);
}
