/*
 * Plays an rScheduler. uScheduler holds a counted reference to the timeline and one TrackState per
 * track, made by startTracks. Each move applies the tracks at the current frame, then advances the
 * frame by speed times delta time, clamps or wraps it at the length, and finally takes any
 * timeline set during apply. apply walks the tracks in order: unit tracks create or move their
 * unit, object tracks find an object held by the main system, sub-object tracks follow a member of
 * their owner, and value tracks find their member and, when the frame changed, evaluate keys into
 * it through Sink.
 */
#include "scene/scheduler_unit.h"

#include <cmath>
#include <cstring>

#include "foundation/main_system.h"
#include "foundation/math_scalar.h"
#include "resource/resource_system.h"
#include "scene/member_store.h"
#include "scene/unit_system.h"

RK_REGISTER_CLASS(uScheduler, cUnit)
RK_REGISTER_CLASS_ATTR(uSchedulerEdit, uScheduler, RK_CLASS_HIDDEN)

using Track = rScheduler::Track;

// Ends the units this player made and gives back both the current and the pending timeline.
uScheduler::~uScheduler()
{
    killUnits();
    if (sResource* system = sResource::sInstance) {
        system->release(mpScheduler);
        system->release(mpPending);
    }
}

void uScheduler::kill()
{
    // The track states stay until deletion: the kill may come from an event this very
    // scheduler is firing.
    if (!fix() && isAlive())
        killUnits();
    cUnit::kill();
}

// Only unit tracks own units; other tracks only point at objects.
void uScheduler::killUnits()
{
    for (u32 i : mUnitTracks)
        if (cUnit* unit = mStates[i].unit.get())
            unit->kill();
}

// Without a resource system nothing changes, since no references can be counted.
void uScheduler::setScheduler(rScheduler* timeline)
{
    sResource* system = sResource::sInstance;
    if (!system)
        return;
    // During apply the states are in use, so the new timeline waits in mpPending with its own
    // reference, and a later call replaces it. mHasPending marks a pending null as distinct from
    // nothing pending.
    if (mApplying) {
        if (timeline)
            system->addRef(timeline);
        system->release(mpPending);
        mpPending = timeline;
        mHasPending = true;
        return;
    }
    if (timeline != mpScheduler) {
        if (timeline)
            system->addRef(timeline);
        system->release(mpScheduler);
        mpScheduler = timeline;
    }
    // mPrevious of -1 never equals a frame, so the next move counts as a change and evaluates.
    mFrame = 0;
    mPrevious = -1;
    mMotion = SchedulerSpan::ADVANCED;
    killUnits(); // the old tracks' units would otherwise run on with nobody to end them
    startTracks();
}

// The pending fields are cleared first so setScheduler sees nothing pending. It takes its own
// reference, and the one taken when the timeline was queued is released afterwards.
void uScheduler::takePending()
{
    if (!mHasPending)
        return;
    rScheduler* timeline = mpPending;
    mpPending = nullptr;
    mHasPending = false;
    setScheduler(timeline);
    if (sResource::sInstance)
        sResource::sInstance->release(timeline);
}

void uScheduler::startTracks()
{
    mStates.clear();
    mUnitTracks.clear();
    if (!mpScheduler)
        return;
    mStates.resize(mpScheduler->trackCount());
    for (u32 i = 0; i < mpScheduler->trackCount(); ++i)
        if (mpScheduler->track(i).kind == sdl::KIND_UNIT)
            mUnitTracks.push_back(i);
}

// No timeline counts as played out; a looping one never is.
bool uScheduler::playedOut() const
{
    return !mpScheduler || (!mLoop && mFrame >= f32(mpScheduler->length()));
}

// JUMPED marks the next evaluation as a jump; the first apply that evaluates sets it back to
// ADVANCED.
void uScheduler::setFrame(f32 frame)
{
    mFrame = frame;
    mMotion = SchedulerSpan::JUMPED;
}

// i indexes unit tracks only, not all tracks; a dead or missing unit gives null.
cUnit* uScheduler::unitAt(u32 i) const { return i < mUnitTracks.size() ? mStates[mUnitTracks[i]].unit.getAlive() : nullptr; }

// Returns an index among unit tracks, as used by unitAt and adoptUnit, or -1.
s32 uScheduler::findFreeCameraTrack() const
{
    const RkClassInfo* camera = RkClassInfo::findClassByName("uFreeCamera");
    if (!camera || !mpScheduler)
        return -1;
    for (u32 i = 0; i < mUnitTracks.size(); ++i) {
        const Track& track = mpScheduler->track(mUnitTracks[i]);
        if (track.cls && track.cls->isKindOf(camera) && std::strcmp(track.name, "FreeCamera") == 0)
            return s32(i);
    }
    return -1;
}

// The unit must be alive and of the track's class. The track's earlier unit, if alive and
// different, is killed.
bool uScheduler::adoptUnit(u32 i, cUnit* unit)
{
    if (!mpScheduler || i >= mUnitTracks.size() || !unit || !unit->isAlive())
        return false;
    const Track& track = mpScheduler->track(mUnitTracks[i]);
    if (!track.cls || !unit->isKindOf(track.cls))
        return false;
    TrackState& state = mStates[mUnitTracks[i]];
    if (cUnit* own = state.unit.getAlive(); own && own != unit)
        own->kill();
    state.unit = unit->handle();
    state.disabled = false;
    state.hasEntry = false; // members are looked up again on the new unit
    return true;
}

void uScheduler::move()
{
    if (mpScheduler) {
        mFloorFrame = mpScheduler->floorFrame();
        // An unchanged frame still resolves owners and members but evaluates no keys.
        if (mPrevious == mFrame) {
            apply(false);
        } else {
            // Read before apply, so mPrevious records the frame that was evaluated even if apply's
            // stores change mFrame.
            const f32 evaluated = mFrame;
            apply(true);
            mPrevious = evaluated;
        }
        // At speed 1 and delta 16, the frame moves 16 frames on.
        if (!mPause)
            mFrame += mSpeed * mDeltaTime;
        const f32 length = f32(mpScheduler->length());
        // With length 120 and frame 125, a looping player goes to 0 and drops the 5 extra frames;
        // otherwise the frame stays at 120.
        if (mFrame >= length) {
            if (mLoop) {
                mFrame = 0; // the remainder is not carried over
                mMotion = SchedulerSpan::WRAPPED;
            } else {
                mFrame = length;
            }
        }
    }
    // Outside apply, so a timeline set during apply takes effect here.
    takePending();
}

// Binary search for the first marker frame not below frame, in ascending order. With markers 30
// and 60 and frame 60, low ends at 1 and matches. Needs a timeline, which apply guarantees.
bool uScheduler::isMarker(f64 frame) const
{
    u32 low = 0, high = mpScheduler->markerCount();
    while (low < high) {
        const u32 middle = low + (high - low) / 2;
        if (f64(mpScheduler->markerFrame(middle)) < frame)
            low = middle + 1;
        else
            high = middle;
    }
    return low < mpScheduler->markerCount() && f64(mpScheduler->markerFrame(low)) == frame;
}

// Stores one track's values into its member.
class uScheduler::Sink final : public SchedulerValueSink {
public:
    Sink(uScheduler& player, TrackState& state, u8 kind) : mPlayer(player), mState(state), mKind(kind) {}
    // Track references carry a track index, which becomes that track's object.
    void store(const SchedulerValue& value) override
    {
        if (mKind != sdl::KIND_TRACKREF) {
            rkStoreTrackValue(mState.entry, mKind, value);
            return;
        }
        SchedulerValue object = value; // track 0 stands for null
        object.pointer = value.integer ? mPlayer.objectOf(u32(value.integer)) : nullptr;
        rkStoreTrackValue(mState.entry, mKind, object);
    }

private:
    uScheduler& mPlayer;
    TrackState& mState;
    u8 mKind;
};

void uScheduler::apply(bool changed)
{
    const rScheduler& timeline = *mpScheduler;
    SchedulerSpan span;
    span.frame = mFrame;
    span.previous = mPrevious;
    // Floors both ends, so 12.7 after 11.2 evaluates 12 after 11.
    if (mFloorFrame) {
        span.frame = std::floor(span.frame);
        span.previous = std::floor(span.previous);
    }
    // When the next whole frame is a marker, the frame is floored: at 29.6 with a marker at 30 it
    // evaluates 29.
    if (mMarkerAdjust && isMarker(std::floor(f64(span.frame)) + 1))
        span.frame = std::floor(span.frame);
    span.motion = mMotion;
    span.length = timeline.length();
    // Skips 0 on wraparound, so a sub-object state never matches a stamp it was never given.
    if (++mStamp == 0) // stamp 0 means "never resolved"
        mStamp = 1;

    // Makes setScheduler defer any change while the states are in use.
    mApplying = true;
    for (u32 i = 0; i < mStates.size(); ++i) {
        TrackState& state = mStates[i];
        const Track& track = timeline.track(i);
        if (state.disabled)
            continue;
        switch (track.kind) {
        case sdl::KIND_UNIT: resolveUnit(i); break;
        case sdl::KIND_OBJECT: resolveObject(i); break;
        case sdl::KIND_SUBOBJECT: resolveSubObject(i); break;
        default:
            // Members are checked on every update, but keys are evaluated only when the frame
            // changed.
            if (sdl::isValueKind(track.kind) && resolveMember(i) && changed) {
                Sink sink(*this, state, track.kind);
                rkSchedulerEvaluate(timeline, track, span, state.key, sink);
            }
            break;
        }
    }
    mApplying = false;
    // A JUMPED or WRAPPED mark lasts for exactly one evaluating update.
    if (changed)
        mMotion = SchedulerSpan::ADVANCED;
}

// A disabled track stays skipped until startTracks makes fresh states.
void uScheduler::disable(TrackState& state)
{
    state.disabled = true;
    state.object = nullptr;
    state.hasEntry = false;
}

void uScheduler::resolveUnit(u32 i)
{
    TrackState& state = mStates[i];
    const Track& track = mpScheduler->track(i);
    sUnit* units = sUnit::sInstance;
    if (!track.cls || !units) { // a class this program lacks
        disable(state);
        return;
    }
    // A living unit is moved to the track's move line if it is on another one.
    if (cUnit* unit = state.unit.getAlive()) {
        if (unit->moveLine() != track.line) {
            units->removeUnit(unit);
            units->addUnit(unit, track.line);
        }
        return;
    }
    // If the class does not make a cUnit, or addUnit refuses it, the object is deleted and the
    // track disabled.
    RkObject* made = track.cls->newInstance();
    cUnit* unit = rkCast<cUnit>(made);
    if (!unit || !units->addUnit(unit, track.line)) {
        delete made;
        disable(state);
        return;
    }
    state.unit = unit->handle();
}

// Runs once per state: takes the first non-array class reference among the main system's members
// that holds an object of the track's class.
void uScheduler::resolveObject(u32 i)
{
    TrackState& state = mStates[i];
    if (state.resolved)
        return;
    state.resolved = true;
    const Track& track = mpScheduler->track(i);
    if (track.cls && sMain::sInstance) {
        RkPropertyList list;
        sMain::sInstance->addProperties(list);
        for (const RkProperty* e = list.first(); e && !state.object; e = RkPropertyList::next(e)) {
            RkObject* held = nullptr;
            if (e->type == RK_PT_CLASSREF && !e->isArray() && e->get(held) && held && held->isKindOf(track.cls))
                state.object = held;
        }
    }
    if (!state.object)
        disable(state);
}

bool uScheduler::resolveMember(u32 i)
{
    TrackState& state = mStates[i];
    const Track& track = mpScheduler->track(i);
    RkObject* owner = objectOf(track.owner);
    if (!owner)
        return false;
    cUnit* ownerUnit = rkCast<cUnit>(owner);
    const cUnitHandle ownerHandle = ownerUnit ? ownerUnit->handle() : cUnitHandle();
    // The cached entry holds only while the owner has the same address, class and unit handle; a
    // new unit at an old address has a different handle.
    if (state.hasEntry && state.owner == owner && state.ownerClass == owner->getClassInfo() &&
        state.ownerUnit == ownerHandle)
        return true;
    RkPropertyList list;
    owner->addProperties(list);
    // Prefers a member with both the name and the type, then falls back to the name alone.
    RkProperty* found = list.findEntry(track.name, track.type);
    if (!found)
        found = list.findEntry(track.name);
    if (!found) {
        state.hasEntry = false;
        if (!list.overflowed()) // a full entry pool is no reason to give up for good
            disable(state);
        return false;
    }
    state.entry = *found;
    // The entry is copied out of a list that lives only in this call, so its links are cleared; p4
    // selects the array element.
    state.entry.newer = state.entry.older = nullptr;
    state.entry.p4 = state.entry.isArray() ? track.index : 0;
    state.hasEntry = true;
    state.owner = owner;
    state.ownerClass = owner->getClassInfo();
    state.ownerUnit = ownerHandle;
    return true;
}

void uScheduler::resolveSubObject(u32 i)
{
    TrackState& state = mStates[i];
    // Stamped first, so objectOf does not resolve it again in this update; the object is cleared
    // so a failure leaves null.
    state.stamp = mStamp;
    state.object = nullptr;
    if (!resolveMember(i))
        return;
    const RkProperty& e = state.entry;
    // A class member holds the object in place, while a class reference holds a pointer to it.
    if (e.type == RK_PT_CLASS) {
        state.object = static_cast<RkObject*>(e.address());
    } else if (e.type == RK_PT_CLASSREF) {
        RkObject* held = nullptr;
        if (e.get(held))
            state.object = held;
    } else {
        disable(state); // the member holds no object
    }
}

// Gives the object a track stands for: a unit, an object, or a sub-object; value tracks give null.
RkObject* uScheduler::objectOf(u32 i)
{
    const Track& track = mpScheduler->track(i);
    TrackState& state = mStates[i];
    switch (track.kind) {
    case sdl::KIND_UNIT: return state.unit.getAlive();
    case sdl::KIND_OBJECT:
        if (!state.resolved && !state.disabled) // referenced before its turn in the first update
            resolveObject(i);
        return state.object;
    case sdl::KIND_SUBOBJECT: break;
    default: return nullptr;
    }
    if (state.stamp != mStamp && !state.disabled) {
        // A track reference to a sub-object later in the timeline: resolve it (and the stale
        // sub-objects it hangs from, nearest the root first) now rather than hand out an object
        // from an earlier update. Owners always come first, so the chain ends.
        std::vector<u32> chain;
        // Walks up through owners while they are stale, enabled sub-objects, then resolves them
        // from the root side down.
        for (u32 j = i; mpScheduler->track(j).kind == sdl::KIND_SUBOBJECT && mStates[j].stamp != mStamp &&
                        !mStates[j].disabled;
             j = mpScheduler->track(j).owner)
            chain.push_back(j);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            resolveSubObject(*it);
    }
    return state.object;
}
