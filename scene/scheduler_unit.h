#pragma once
// The unit that plays a timeline (rScheduler). Every update it resolves the tracks' objects
// (creating the units of unit tracks, finding systems and sub-objects), evaluates the value
// tracks at the current frame and stores the values into the members they name, then advances
// the frame by mSpeed * mDeltaTime, wrapping to 0 at the end when mLoop is set.
//
// The units it creates are its own: they are made again whenever they die, and killed when the
// scheduler is killed or deleted, or when its timeline is set again or replaced.
#include <vector>

#include "foundation/property.h"
#include "scene/scheduler_evaluate.h"
#include "scene/unit.h"
#include "scene/unit_handle.h"

class uScheduler : public cUnit {
    RK_CLASS(uScheduler)

public:
    static constexpr u32 kNoMarker = 0xFFFFFFFFu;

    uScheduler() = default;
    ~uScheduler() override;

    void move() override;
    // Also kills the units the timeline made (not with Fix set).
    void kill() override;
    void addProperties(RkPropertyList& list) override;

    rScheduler* scheduler() const { return mpScheduler; }
    // Takes a reference on `timeline` (the old one is released), rewinds to frame 0 and starts the
    // tracks afresh; the units the old tracks made are killed. Also when `timeline` is the one
    // already played. Needs the resource system.
    void setScheduler(rScheduler* timeline);

    f32 frame() const { return mFrame; }
    // True when there is no timeline, or it does not loop and has reached its end.
    bool playedOut() const;
    // Moves the play position; the next update evaluates there without sweeping the trigger
    // keys in between.
    void setFrame(f32 frame);
    // The last marker not after the current frame (0 before the first), kNoMarker without markers.
    u32 markerNo() const;
    // Jumps to marker min(n, last).
    void setMarkerNo(u32 n);
    // The frame relative to marker markerNo().
    f32 markerFrame() const;
    // Jumps within the current marker's stretch: to the marker plus `offset`, at most one frame
    // before the next marker (or the end).
    void setMarkerFrame(f32 offset);

    // Unit tracks in track order, and the unit each one keeps (null while it has none).
    u32 unitCount() const { return u32(mUnitTracks.size()); }
    cUnit* unitAt(u32 i) const;
    // The place in the unit list of the unit track named "FreeCamera" whose class is uFreeCamera
    // or derives from it; -1 when there is none.
    s32 findFreeCameraTrack() const;
    // Unit track i (in unit-list order) drives `unit` from now on instead of a unit of its own,
    // which goes; false (nothing changed) when `unit` is not of the track's class.
    bool adoptUnit(u32 i, cUnit* unit);

    // Published members.
    f32 mSpeed = 1.0f;         // frames per unit of mDeltaTime
    bool mPause = true;
    bool mLoop = true;
    bool mFloorFrame = false;  // copied from the timeline every update
    bool mMarkerAdjust = true; // values never blend into the frame of a marker

private:
    struct TrackState {
        u32 key = 0;           // the key found last time
        u32 stamp = 0;         // the update in which `object` was resolved (sub-object tracks)
        bool disabled = false; // resolution failed for good
        bool resolved = false; // object tracks: looked up once
        bool hasEntry = false;
        cUnitHandle unit;          // unit tracks
        RkObject* object = nullptr; // object and sub-object tracks
        // The object the member entry was found on: the same address with the same class (and,
        // for a unit, the same handle) has the same members.
        RkObject* owner = nullptr;
        const RkClassInfo* ownerClass = nullptr;
        cUnitHandle ownerUnit;
        RkProperty entry;          // a copy of the driven member's entry
    };
    class Sink;

    void apply(bool changed);
    void resolveUnit(u32 i);
    void resolveObject(u32 i);
    void resolveSubObject(u32 i);
    // The entry of the track's member on its owner's object; false when there is none now.
    bool resolveMember(u32 i);
    // The object a track stands for in this update (sub-objects resolved when needed).
    RkObject* objectOf(u32 i);
    void disable(TrackState& state);
    void killUnits();
    void startTracks();
    bool isMarker(f64 frame) const;
    void takePending();

    f32 mFrame = 0;
    f32 mPrevious = -1; // the frame of the last evaluation
    SchedulerSpan::Motion mMotion = SchedulerSpan::ADVANCED;
    std::vector<TrackState> mStates;
    std::vector<u32> mUnitTracks;
    rScheduler* mpScheduler = nullptr;
    u32 mStamp = 0;
    // A timeline set while this scheduler's own tracks are being applied waits for the update's
    // end, so the track states never change under the loop that walks them.
    bool mApplying = false;
    bool mHasPending = false;
    rScheduler* mpPending = nullptr;
};

// The same player under the name editing tools use.
class uSchedulerEdit : public uScheduler {
    RK_CLASS(uSchedulerEdit)
};
