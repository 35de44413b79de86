#pragma once
// The text form of a timeline as the content builder reads it: a SchedulerSource with its tracks
// and their keys, written in the engine's XML object form (scheduler_writer.h shows an example
// and gives the meaning of every member).
#include <vector>

#include "foundation/object.h"
#include "foundation/string.h"

class SchedulerSourceKey : public RkObject {
    RK_CLASS(SchedulerSourceKey)

public:
    void addProperties(RkPropertyList& list) override;

    u32 mFrame = 0;
    RkString mMode;  // "step" (or empty), "ramp", "trigger", "linear", "spline", or a number
    RkString mValue; // the value in the text form of the track's kind
};

class SchedulerSourceTrack : public RkObject {
    RK_CLASS(SchedulerSourceTrack)

public:
    void addProperties(RkPropertyList& list) override;
    // Appends a key (for code that builds a source).
    SchedulerSourceKey* addKey(u32 frame, const char* mode, const char* value);

    RkString mKind;  // "named", "unit", "object", "ignored", "subobject", "integer", "float4",
                     // "real", "bool", "trackref", "resource", "string", "event" or "matrix"
    RkString mName;  // unit and object tracks: the name other tracks know them by; member
                     // tracks (sub-objects too): the member's name
    RkString mLabel; // sub-object tracks: the name other tracks know them by
    RkString mClass; // unit and object tracks
    u32 mLine = 0;   // unit tracks
    RkString mOwner; // member tracks: the name of an earlier object track
    RkString mType;  // member tracks: the member's property type; each kind has a default
    u32 mIndex = 0;  // member tracks: the element of an array member
    std::vector<RkObject*> mKeys; // SchedulerSourceKey objects, as the text made them
};

// The root of the text. It deletes every object its tracks and keys reach, each once (a text may
// share an object between places).
class SchedulerSource : public RkObject {
    RK_CLASS(SchedulerSource)

public:
    SchedulerSource() = default;
    ~SchedulerSource() override;
    SchedulerSource(const SchedulerSource&) = delete;
    SchedulerSource& operator=(const SchedulerSource&) = delete;
    void addProperties(RkPropertyList& list) override;

    // Appends a track of `kind` named `name` (for code that builds a source).
    SchedulerSourceTrack* addTrack(const char* kind, const char* name);

    u32 mLength = 0;
    bool mFloorFrame = false;
    std::vector<u32> mMarkers;     // marker frames, ascending
    std::vector<RkObject*> mTracks; // SchedulerSourceTrack objects, as the text made them
};
