// The published members of uScheduler and the marker controls behind them.
#include "foundation/math_scalar.h"
#include "resource/resource_property.h"
#include "scene/scheduler_unit.h"

u32 uScheduler::markerNo() const
{
    // Without a timeline or without markers there is no marker number.
    const u32 count = mpScheduler ? mpScheduler->markerCount() : 0;
    if (count == 0)
        return kNoMarker;
    const s64 frame = rkSaturateToS32(mFrame);
    u32 marker = 0;
    // Takes the last marker not after the frame: with markers at 0, 30 and 60, frame 45.5 gives
    // marker 1. A frame before the second marker gives 0.
    while (marker + 1 < count && s64(mpScheduler->markerFrame(marker + 1)) <= frame)
        ++marker;
    return marker;
}

void uScheduler::setMarkerNo(u32 n)
{
    const u32 count = mpScheduler ? mpScheduler->markerCount() : 0;
    // Numbers past the end go to the last marker: with three markers, 9 selects marker 2. Without
    // markers the call does nothing.
    if (count)
        setFrame(f32(mpScheduler->markerFrame(n < count ? n : count - 1)));
}

f32 uScheduler::markerFrame() const
{
    const u32 marker = markerNo();
    // The offset of the frame from its marker's start, or 0 when there is no marker.
    return marker == kNoMarker ? 0.0f : mFrame - f32(mpScheduler->markerFrame(marker));
}

void uScheduler::setMarkerFrame(f32 offset)
{
    const u32 marker = markerNo();
    if (marker == kNoMarker)
        return;
    const f32 low = f32(mpScheduler->markerFrame(marker));
    // The last marker runs to the timeline's length. With markers at 0 and 30 and a length of 60,
    // offset 100 from marker 1 gives 130, which is clamped to 59.
    const u32 end = marker + 1 < mpScheduler->markerCount() ? mpScheduler->markerFrame(marker + 1) : mpScheduler->length();
    const f32 high = f32(end) - 1.0f;
    f32 frame = low + offset;
    if (!(frame >= low)) // NaN included
        frame = low;
    else if (frame > high)
        frame = high < low ? low : high;
    setFrame(frame);
}

void uScheduler::addProperties(RkPropertyList& list)
{
    // The base members come first, so the "Unit" group leads this list.
    cUnit::addProperties(list);
    using U = uScheduler;
    list.addAccessor(
        "mpScheduler", rkResourcePropertyType(), 0, this,
        [](RkObject* o, void* out) { *static_cast<cResource**>(out) = static_cast<U*>(o)->mpScheduler; },
        [](RkObject* o, const void* in) {
            cResource* resource = *static_cast<cResource* const*>(in);
            rScheduler* timeline = rkCast<rScheduler>(resource);
            // A resource that is not a timeline is ignored; null clears the timeline.
            if (timeline || !resource)
                static_cast<U*>(o)->setScheduler(timeline);
        });
    list.addAccessor(
        "Frame", RK_PT_U32, 0, this, [](RkObject* o, void* out) { *static_cast<u32*>(out) = rkSaturateToU32(static_cast<U*>(o)->mFrame); },
        [](RkObject* o, const void* in) {
            U* self = static_cast<U*>(o);
            if (self->mpScheduler)
                self->setFrame(f32(*static_cast<const u32*>(in)));
        });
    list.addAccessor(
        "FrameF", RK_PT_F32, 0, this, [](RkObject* o, void* out) { *static_cast<f32*>(out) = static_cast<U*>(o)->mFrame; },
        [](RkObject* o, const void* in) {
            U* self = static_cast<U*>(o);
            if (self->mpScheduler)
                self->setFrame(*static_cast<const f32*>(in));
        });
    list.add("mSpeed", RK_PT_F32, &mSpeed, this);
    list.add("mPause", RK_PT_BOOL, &mPause, this);
    list.add("mLoop", RK_PT_BOOL, &mLoop, this);
    // Published read-only, so text cannot change it.
    list.add("mFloorFrame", RK_PT_BOOL, &mFloorFrame, this, RK_PA_READONLY);
    list.addGroup("Marker Control");
    // Both marker entries go through the methods above, so reading and writing them follow the
    // timeline's current markers.
    list.addAccessor("mMarkerNo", RK_PT_U32, 0, this, rkGetter<&U::markerNo>, rkSetter<&U::setMarkerNo>);
    list.addAccessor("mMarkerFrame", RK_PT_F32, 0, this, rkGetter<&U::markerFrame>, rkSetter<&U::setMarkerFrame>);
    list.add("mMarkerAdjust", RK_PT_BOOL, &mMarkerAdjust, this);
    list.addGroupEnd();
    list.addGroup("UnitList");
    list.addAccessorArray(
        "mpUnitList", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_REFERENCE, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = static_cast<U*>(o)->unitAt(i); },
        [](RkObject* o) { return static_cast<U*>(o)->unitCount(); }, nullptr, nullptr);
    list.addGroupEnd();
}
