#pragma once
// The directional set file ("sds", magic "SDST", version 3): gains by direction. Little-endian:
// {u32 magic 0x54534453, u32 version 3, u32 pair count N, u32 curve count C}; N pairs {s32 mID,
// u32 offset of one of the curve headers, or 0xFFFFFFFF}; C curve headers {u32 point count,
// f32 mZeroRadianValue, f32 mPiRadianValue, u32 offset of the points, or 0xFFFFFFFF without
// points}; the points {f32 position 0..1 (0 ahead, 1 behind), f32 value}.
#include <string>
#include <vector>

#include "foundation/binary_view.h"
#include "sound/sound_curves.h"

namespace sds {
constexpr u32 kMagic = 0x54534453;
constexpr u32 kVersion = 3;
constexpr u32 kHeaderSize = 16;
constexpr u32 kPairSize = 8;
constexpr u32 kCurveHeaderSize = 16;
constexpr u32 kNoOffset = 0xFFFFFFFF;
} // namespace sds

struct SoundDirectionalCurveData {
    f32 zeroValue = 1.0f;
    f32 piValue = 1.0f;
    std::vector<SoundCurvePoint> points;

    f32 at(f32 position) const { return soundCurveAt(position, zeroValue, piValue, points.data(), u32(points.size())); }
};

struct SoundDirectionalPair {
    s32 id = 0;
    s32 curve = -1; // index into the curves, -1 none (the factor is then 1)
};

struct SoundDirectionalSetImage {
    std::vector<SoundDirectionalPair> pairs;
    std::vector<SoundDirectionalCurveData> curves;

    bool check(std::string& error) const;
};

// A pair's offset must be that of one of the curve headers.
bool parseSoundDirectionalSetFile(const RkBinaryView& file, SoundDirectionalSetImage& out, std::string& error);
std::vector<u8> encodeSoundDirectionalSetFile(const SoundDirectionalSetImage& image);
