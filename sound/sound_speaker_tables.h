#pragma once
// The speaker tables that request tables and stream request tables carry for multichannel
// sources: speaker sets (12 bytes: coordinate mode, channel count 1, 2 or 6, first speaker),
// speakers (28 bytes: position, orientation about x, y, z in radians, directional-curve index or
// 0xFFFFFFFF), directional curves (16 bytes: point count, value at angle 0, value at pi, first
// point) and points (8 bytes: position 0..1, value). Little-endian.
#include <string>
#include <vector>

#include "foundation/binary_view.h"
#include "foundation/math_vector.h"
#include "sound/sound_curves.h"
#include "sound/sound_file_bytes.h"

struct SoundSpeakerTables {
    static constexpr u32 kNone = 0xFFFFFFFF;
    static constexpr u32 kSetSize = 12, kSpeakerSize = 28, kCurveSize = 16, kPointSize = 8;

    struct Set {
        u32 coordinate = 0;
        u32 channels = 1;
        u32 firstSpeaker = 0;
    };
    struct Speaker {
        RkVec3 position;
        RkVec3 orientation; // radians
        u32 curve = kNone;
    };
    struct Curve {
        f32 zeroValue = 1.0f;
        f32 piValue = 1.0f;
        u32 firstPoint = 0;
        u32 count = 0;
    };

    std::vector<Set> sets;
    std::vector<Speaker> speakers;
    std::vector<Curve> curves;
    std::vector<SoundCurvePoint> points;

    // Where the tables lie in a file. A header holds the four counts in a row and the four offsets
    // in a row.
    struct Place {
        u32 setCount = 0, speakerCount = 0, curveCount = 0, pointCount = 0;
        u32 setOffset = 0, speakerOffset = 0, curveOffset = 0, pointOffset = 0;

        static Place read(const RkBinaryView& file, u64 countsAt, u64 offsetsAt);
        void write(SoundFileBytes& file, size_t countsAt, size_t offsetsAt) const;
    };

    // Reads the tables and checks every index between them (a set's speakers, a speaker's curve, a
    // curve's points) and every value; false with the reason.
    bool parse(const RkBinaryView& file, const Place& place, std::string& error);
    // The same checks on tables made in memory.
    bool check(std::string& error) const;
    // Appends the four tables; where they went.
    Place append(SoundFileBytes& file) const;
};

// The speaker sets of a table in the form the mixer pans with: each speaker's directional curve
// resolved to a curve of this object, which owns them.
class SoundSpeakerSets {
public:
    SoundSpeakerSets() = default;
    SoundSpeakerSets(const SoundSpeakerSets&) = delete;
    SoundSpeakerSets& operator=(const SoundSpeakerSets&) = delete;

    // From checked tables.
    void build(const SoundSpeakerTables& tables);
    void clear();
    u32 count() const { return u32(mSets.size()); }
    // Null for -1 or an index beyond the sets.
    const SoundSpeakerSet* set(s32 index) const
    {
        return index >= 0 && u32(index) < mSets.size() ? &mSets[size_t(index)] : nullptr;
    }

private:
    std::vector<SoundSpeakerSet> mSets;
    std::vector<SoundDirectionalCurve> mCurves;
    std::vector<SoundCurvePoint> mPoints;
};
