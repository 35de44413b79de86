/*
 * Registers the scheduler source classes with the property system, listing each field by name and
 * type so that keys, tracks and the source can be read and written generically. A track holds keys
 * and the source holds tracks and a list of marker numbers. addTrack and addKey create children
 * with new, fill them and append them. The destructor passes childrenOf to rkDeleteReachedObjects,
 * a walk that leads from the source to its tracks and from each track to its keys.
 */
#include "tools/scheduler_source.h"

#include "foundation/property_object_array.h"

RK_REGISTER_CLASS(SchedulerSourceKey, RkObject)
RK_REGISTER_CLASS(SchedulerSourceTrack, RkObject)
RK_REGISTER_CLASS(SchedulerSource, RkObject)

void SchedulerSourceKey::addProperties(RkPropertyList& list)
{
    list.add("mFrame", RK_PT_U32, &mFrame, this);
    list.add("mMode", RK_PT_STRING, &mMode, this);
    list.add("mValue", RK_PT_STRING, &mValue, this);
}

void SchedulerSourceTrack::addProperties(RkPropertyList& list)
{
    list.add("mKind", RK_PT_STRING, &mKind, this);
    list.add("mName", RK_PT_STRING, &mName, this);
    list.add("mLabel", RK_PT_STRING, &mLabel, this);
    list.add("mClass", RK_PT_STRING, &mClass, this);
    list.add("mLine", RK_PT_U32, &mLine, this);
    list.add("mOwner", RK_PT_STRING, &mOwner, this);
    list.add("mType", RK_PT_STRING, &mType, this);
    list.add("mIndex", RK_PT_U32, &mIndex, this);
    rkAddObjectArray<SchedulerSourceTrack, &SchedulerSourceTrack::mKeys>(list, "mKey", this);
}

void SchedulerSource::addProperties(RkPropertyList& list)
{
    list.add("mLength", RK_PT_U32, &mLength, this);
    list.add("mFloorFrame", RK_PT_BOOL, &mFloorFrame, this);
    // The markers are a plain u32 vector, exposed through four lambdas: read one, count, write
    // one, resize.
    list.addAccessorArray(
        "mMarker", RK_PT_U32, 0, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<u32*>(out) = static_cast<SchedulerSource*>(o)->mMarkers[i]; },
        [](RkObject* o) { return u32(static_cast<SchedulerSource*>(o)->mMarkers.size()); },
        [](RkObject* o, u32 i, const void* in) { static_cast<SchedulerSource*>(o)->mMarkers[i] = *static_cast<const u32*>(in); },
        [](RkObject* o, u32 n) { static_cast<SchedulerSource*>(o)->mMarkers.resize(n); });
    rkAddObjectArray<SchedulerSource, &SchedulerSource::mTracks>(list, "mTrack", this);
}

SchedulerSourceTrack* SchedulerSource::addTrack(const char* kind, const char* name)
{
    // The track is created with new and appended; it is returned so the caller can fill its
    // remaining fields and keys.
    auto* track = new SchedulerSourceTrack;
    track->mKind = kind;
    track->mName = name;
    mTracks.push_back(track);
    return track;
}

SchedulerSourceKey* SchedulerSourceTrack::addKey(u32 frame, const char* mode, const char* value)
{
    // Keys are appended in call order; nothing here sorts them by frame.
    auto* key = new SchedulerSourceKey;
    key->mFrame = frame;
    key->mMode = mode;
    key->mValue = value;
    mKeys.push_back(key);
    return key;
}

namespace {

// The object lists a source object holds, if any.
std::vector<RkObject*>* childrenOf(RkObject* object)
{
    // Keys match neither cast, so they return nullptr as having no children.
    if (auto* source = rkCast<SchedulerSource>(object))
        return &source->mTracks;
    if (auto* track = rkCast<SchedulerSourceTrack>(object))
        return &track->mKeys;
    return nullptr;
}

} // namespace

SchedulerSource::~SchedulerSource() { rkDeleteReachedObjects(this, childrenOf); }
