#pragma once
// The data the filters load from the data tree (made by the content builder from
// content/nativePC/system/filter/ and content/resource/system/filter/). With a resource system a
// missing file stops the program; without one (tools and tests that make none) there is nothing
// to load and the filters go without.
#include "foundation/math_hermite_curve.h"

class cResource;
class rTexture;

inline constexpr const char* kNullToneCurvePath = "system\\filter\\NullToneCurve";   // 256 x 1 identity
inline constexpr const char* kGhostMaskPath = "system\\filter\\GhostMask";           // 64 x 64 radial
inline constexpr const char* kToneMapResponsePath = "system\\filter\\ToneMapResponse"; // 256 x 1 R32F
inline constexpr const char* kVolumeNoisePath = "system\\filter\\VolumeNoise";       // 32 x 32 x 32
inline constexpr const char* kDefaultAdjustCurvePath = "system\\filter\\DefaultAdjustCurve";

// A counted reference to a texture of the data tree; null without a resource system.
rTexture* filterDataTexture(const char* path);
// The default adjust curve of tone mapping; the straight line without a resource system.
RkHermiteCurve filterDefaultAdjustCurve();
// Gives a counted reference back (nothing for null or without a resource system).
void filterRelease(cResource* resource);
