#pragma once
// The demo's music: a stream request table whose parts 0, 2, 4 and 6 are the four sections of
// the demo and part 8 the lead-in. One part plays at a time: starting a part stops the one that
// plays. Without the table (not built, or no request tables in this build) nothing plays and
// every call does nothing.
#include "foundation/types.h"

class cResource;
struct SoundCommand;

class DemoMusic {
public:
    static constexpr const char* kPath = "softtmp\\sound\\BGM00000";
    static constexpr u32 kNone = 0xFFFFFFFFu;
    static constexpr u32 kLeadIn = 8;
    static constexpr u32 kSections = 4;
    // Marker numbers of the timeline at which sections 1, 2 and 3 begin.
    static constexpr u32 kSectionMarkers[kSections - 1] = {4, 10, 16};

    // Where commands go; by default the sound system's stream queue.
    using Poster = bool (*)(const SoundCommand& command);

    DemoMusic() = default;
    ~DemoMusic() { release(); }
    DemoMusic(const DemoMusic&) = delete;
    DemoMusic& operator=(const DemoMusic&) = delete;

    // Takes the table when it is there; false (no music) otherwise.
    bool take(const char* path = kPath);
    // The table to play from (tests); not held.
    void setTable(cResource* table, Poster poster);
    // Stops what plays and lets the table go.
    void release();

    // Stops the part that plays, then starts `part`.
    void play(u32 part);
    void stop();
    u32 playing() const { return mPlaying; }
    bool present() const { return mpTable != nullptr; }

    // The section the demo is in: 0 at the start, one further once the timeline's marker
    // number reaches the next threshold (one step per call).
    static u32 nextSection(u32 section, u32 marker);
    static u32 partOfSection(u32 section) { return section * 2; }

private:
    void post(u8 command, u32 part);

    cResource* mpTable = nullptr;
    bool mOwned = false;
    Poster mPoster = nullptr;
    u32 mPlaying = kNone;
};
