#pragma once
// A timeline ("SDL" files in the native folder): tracks that create or find objects, and value
// tracks that drive one member of such an object through keyed values. uScheduler plays it.
//
// The file is checked whole before anything is taken from it; a damaged file fails its load
// with a message saying what is wrong. Resource values are taken from the resource system when
// the file loads (one reference each, given back by unload); without a resource system they
// stay null.
#include <string>
#include <vector>

#include "resource/resource.h"
#include "scene/scheduler_format.h"

class rScheduler : public cResource {
    RK_CLASS(rScheduler)

public:
    struct Track {
        u8 kind = 0;
        u8 type = 0;            // property type code of the driven member
        u16 keyCount = 0;
        u32 line = 0;           // unit tracks: the move line
        u32 owner = 0;          // member tracks: the track whose object owns the member
        u32 index = 0;          // member tracks: the element of an array member
        const char* name = "";  // the track's name; for member tracks the member's name
        RkClassInfo* cls = nullptr; // unit and object tracks; null for a class this program lacks
        u32 firstKey = 0;       // into the key words
        u32 firstValue = 0;     // into the value store of the kind
    };

    rScheduler() { mAttr = ATTR_NATIVE; }
    ~rScheduler() override { unload(); }
    const char* getExtension() const override { return "sdl"; }
    bool load(RkStream& stream) override;
    void unload() override;

    u32 trackCount() const { return u32(mTracks.size()); }
    const Track& track(u32 index) const { return mTracks[index]; }
    // Frames in the timeline.
    u32 length() const { return mLength; }
    bool floorFrame() const { return mFloorFrame; }

    u32 keyFrame(const Track& t, u32 key) const { return sdl::keyFrame(mKeys[t.firstKey + key]); }
    u8 keyMode(const Track& t, u32 key) const { return sdl::keyMode(mKeys[t.firstKey + key]); }
    // The value of a key, by kind: integers, booleans (0 or 1), track indexes and event values;
    // the floats of reals, four-float values and matrices; resources; texts (null for none).
    s32 integer(const Track& t, u32 key) const { return mIntegers[t.firstValue + key]; }
    const f32* reals(const Track& t, u32 key) const { return &mReals[t.firstValue + key * sdl::realCount(t.kind)]; }
    cResource* resource(const Track& t, u32 key) const { return mResources[t.firstValue + key]; }
    const char* text(const Track& t, u32 key) const { return mTexts[t.firstValue + key]; }

    // The marker frames, ascending (the keys of the marker track).
    u32 markerCount() const { return mMarkerTrack ? mTracks[mMarkerTrack].keyCount : 0; }
    u32 markerFrame(u32 marker) const { return keyFrame(mTracks[mMarkerTrack], marker); }

    // Why the last load failed (also written to standard error when the resource system loaded it).
    const std::string& lastError() const { return mError; }

private:
    class Parser;
    bool fail(std::string why);
    bool takeResources();

    std::vector<u8> mBytes; // the file: names and texts point into it
    std::vector<Track> mTracks;
    std::vector<u32> mKeys;
    std::vector<s32> mIntegers;
    std::vector<f32> mReals;
    std::vector<cResource*> mResources;
    std::vector<const char*> mTexts;
    // Resource records waiting for takeResources: class and path per resource value.
    std::vector<std::pair<RkClassInfo*, const char*>> mResourceNames;
    u32 mLength = 0;
    u32 mMarkerTrack = 0;
    bool mFloorFrame = false;
    std::string mError;
};
