#include "tools/scheduler_source.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/property.h"

RK_REGISTER_CLASS(SchedulerSourceKey, RkObject)
RK_REGISTER_CLASS(SchedulerSourceTrack, RkObject)
RK_REGISTER_CLASS(SchedulerSource, RkObject)

namespace {

// A growable array of object pointers published as "classref" elements.
template <class Owner, std::vector<RkObject*> Owner::*Member>
RkProperty* addObjectArray(RkPropertyList& list, const char* name, Owner* owner)
{
    return list.addAccessorArray(
        name, RK_PT_CLASSREF, 0, owner,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = (static_cast<Owner*>(o)->*Member)[i]; },
        [](RkObject* o) { return u32((static_cast<Owner*>(o)->*Member).size()); },
        [](RkObject* o, u32 i, const void* in) { (static_cast<Owner*>(o)->*Member)[i] = *static_cast<RkObject* const*>(in); },
        [](RkObject* o, u32 n) {
            // Filled once: a second list would replace objects nobody could delete any more. It
            // gets a count that never matches, so the text fails to read.
            auto& objects = static_cast<Owner*>(o)->*Member;
            objects.resize(objects.empty() ? n : std::max<size_t>(objects.size(), n) + 1, nullptr);
        });
}

} // namespace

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
    addObjectArray<SchedulerSourceTrack, &SchedulerSourceTrack::mKeys>(list, "mKey", this);
}

void SchedulerSource::addProperties(RkPropertyList& list)
{
    list.add("mLength", RK_PT_U32, &mLength, this);
    list.add("mFloorFrame", RK_PT_BOOL, &mFloorFrame, this);
    list.addAccessorArray(
        "mMarker", RK_PT_U32, 0, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<u32*>(out) = static_cast<SchedulerSource*>(o)->mMarkers[i]; },
        [](RkObject* o) { return u32(static_cast<SchedulerSource*>(o)->mMarkers.size()); },
        [](RkObject* o, u32 i, const void* in) { static_cast<SchedulerSource*>(o)->mMarkers[i] = *static_cast<const u32*>(in); },
        [](RkObject* o, u32 n) { static_cast<SchedulerSource*>(o)->mMarkers.resize(n); });
    addObjectArray<SchedulerSource, &SchedulerSource::mTracks>(list, "mTrack", this);
}

SchedulerSourceTrack* SchedulerSource::addTrack(const char* kind, const char* name)
{
    auto* track = new SchedulerSourceTrack;
    track->mKind = kind;
    track->mName = name;
    mTracks.push_back(track);
    return track;
}

SchedulerSourceKey* SchedulerSourceTrack::addKey(u32 frame, const char* mode, const char* value)
{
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
    if (auto* source = rkCast<SchedulerSource>(object))
        return &source->mTracks;
    if (auto* track = rkCast<SchedulerSourceTrack>(object))
        return &track->mKeys;
    return nullptr;
}

} // namespace

SchedulerSource::~SchedulerSource()
{
    // Everything the graph reaches, once, whatever shape the text gave it; the lists are emptied
    // before anything is deleted so that no destructor follows them again.
    std::unordered_set<RkObject*> reached{this};
    std::vector<RkObject*> pending{this};
    while (!pending.empty()) {
        RkObject* object = pending.back();
        pending.pop_back();
        if (std::vector<RkObject*>* children = childrenOf(object)) {
            for (RkObject* child : *children)
                if (child && reached.insert(child).second)
                    pending.push_back(child);
            children->clear();
        }
    }
    reached.erase(this);
    for (RkObject* object : reached)
        delete object;
}
