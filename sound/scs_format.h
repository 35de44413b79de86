#pragma once
// The curve set file ("scs", magic "SCST", version 4): gains by distance. Little-endian:
// {u32 magic 0x54534353, u32 version 4, u32 row count R, u32 curve count C}; R rows of four s16
// {mID, volume-curve index, effect-send-curve index, low-frequency-curve index} (-1 none); C u32
// offsets of the curves; the curves, each {u32 point count n, f32 mMaxDistance, f32 mMinValue (at
// distance 0), f32 mMaxValue (at and beyond the maximum distance), n points {f32 distance as a
// fraction of the maximum, f32 value}}, points rising.
#include <string>
#include <vector>

#include "foundation/binary_view.h"
#include "sound/sound_curves.h"

namespace scs {
constexpr u32 kMagic = 0x54534353;
constexpr u32 kVersion = 4;
constexpr u32 kHeaderSize = 16;
constexpr u32 kRowSize = 8;
constexpr u32 kCurveHeaderSize = 16;
} // namespace scs

struct SoundDistanceCurve {
    f32 maxDistance = 1.0f;
    f32 minValue = 1.0f;
    f32 maxValue = 1.0f;
    std::vector<SoundCurvePoint> points;

    // From (0, minValue) through the points to (1, maxValue) in distance / maxDistance; at or
    // beyond the maximum distance maxValue. A maximum distance of 0 (or less) puts every
    // distance at or beyond it.
    f32 at(f32 distance) const;
};

struct SoundCurveRow {
    s16 id = 0;
    s16 volume = -1, effect = -1, lowFrequency = -1; // curve indices
};

struct SoundCurveSetImage {
    std::vector<SoundCurveRow> rows;
    std::vector<SoundDistanceCurve> curves;

    // Row indices inside the curves, every value a number.
    bool check(std::string& error) const;
};

bool parseSoundCurveSetFile(const RkBinaryView& file, SoundCurveSetImage& out, std::string& error);
std::vector<u8> encodeSoundCurveSetFile(const SoundCurveSetImage& image);
