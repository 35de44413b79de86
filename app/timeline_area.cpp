/*
 * Runs a menu area's life around one data path. isReady asks once for the archive and then polls
 * it. init wraps the scheduler resource of that path in an unpaused, unlooped uScheduler unit at
 * timelineSpeed, then calls makeUnits. exit kills that unit and releases the archive.
 */
#include "app/timeline_area.h"

#include "app/area_resources.h"
#include "resource/archive.h"
#include "scene/area_system.h"
#include "scene/scheduler_resource.h"
#include "scene/scheduler_unit.h"
#include "scene/unit_system.h"

RK_REGISTER_ABSTRACT_CLASS(aTimelineArea, cArea)

void areaKillUnit(cUnitHandle& unit)
{
    if (cUnit* u = unit.get())
        u->kill();
    unit = {};
}

aTimelineArea::~aTimelineArea() { areaRelease(mpArchive); }

bool aTimelineArea::isReady()
{
    if (!mRequested) {
        mRequested = true;
        mpArchive = areaRequest<rArchive>(dataPath());
    }
    return areaRequestFinished(mpArchive);
}

void aTimelineArea::init()
{
    if (rScheduler* data = areaTake<rScheduler>(dataPath())) {
        auto* unit = new uScheduler();
        unit->setScheduler(data);
        sResource::sInstance->release(data); // the unit holds its own reference
        unit->mPause = false;
        unit->mLoop = false;
        unit->mSpeed = timelineSpeed();
        // Without a unit system, or if it refuses the unit, the unit is deleted and mTimeline
        // stays empty, which sceneEnded reads as ended.
        if (sUnit::sInstance && sUnit::sInstance->addUnit(unit, 0))
            mTimeline = unit->handle();
        else
            delete unit;
    }
    makeUnits();
}

void aTimelineArea::exit()
{
    areaKillUnit(mTimeline);
    areaRelease(mpArchive);
}

uScheduler* aTimelineArea::timeline() const { return mTimeline.get<uScheduler>(); }

bool aTimelineArea::timelineNearEnd() const
{
    const uScheduler* t = timeline();
    if (!t || !t->scheduler())
        return true;
    // With a length of 100, this test is true from frame 98 on.
    return t->frame() + 2.0f >= f32(t->scheduler()->length());
}

bool aTimelineArea::sceneEnded() const
{
    const uScheduler* t = timeline();
    return !t || t->playedOut();
}

void aTimelineArea::jumpTo(RkClassInfo* area)
{
    if (sArea::sInstance)
        sArea::sInstance->requestJump(area);
}
