#pragma once
// The base of the menu areas: one archive requested in the background, then a timeline of the
// same path played on line 0 from its start. The timeline unit goes when the area ends.
#include "app/game_area.h"
#include "scene/area.h"
#include "scene/unit_handle.h"

class rArchive;
class uScheduler;

class aTimelineArea : public cArea {
    RK_ABSTRACT_CLASS(aTimelineArea)

public:
    ~aTimelineArea() override;
    bool isReady() override;
    void init() override;
    void exit() override;
    RkClassInfo* getParentArea() const override { return &aGame::sClassInfo; }

    uScheduler* timeline() const;
    // True once the timeline (if any) has played to two frames before its end.
    bool timelineNearEnd() const;
    bool sceneEnded() const override;

protected:
    // The archive and timeline path, and the timeline's speed (frames per nominal frame).
    virtual const char* dataPath() const = 0;
    virtual f32 timelineSpeed() const { return 1.0f; }
    // Units of the area, made once the timeline is there.
    virtual void makeUnits() {}
    // Asks for a jump to another area.
    static void jumpTo(RkClassInfo* area);

    rArchive* mpArchive = nullptr;
    bool mRequested = false;
    cUnitHandle mTimeline;
};

// Kills a unit the area made and forgets it.
void areaKillUnit(cUnitHandle& unit);
