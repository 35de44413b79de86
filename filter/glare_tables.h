#pragma once
// The glare of tone mapping: the glare types (a row of settings each), the star types (how many
// lines, how long, how fast they fade) and the two ghost sets.
#include "foundation/types.h"

struct GlareTypeRow {
    const char* name;
    f32 glare;            // overall strength, scales every stage (kept with the row, not copied)
    f32 bloom, ghost, ghostDistortion, star;
    u32 starType;
    f32 starInclinationDegrees;
    f32 chromaticAberration;
    f32 afterImageSensitivity, afterImageRatio, afterImageStrength;
};

struct StarTypeRow {
    u32 lines, passes;
    f32 length, attenuation, secondAttenuation; // the second for every other line
    f32 inclinationDegrees;
    bool rotation; // the star turns with the camera
};

struct GhostEntry {
    f32 scaling;
    f32 color[4];
};

inline constexpr u32 kGlareTypes = 13;
inline constexpr u32 kStarTypes = 7;
inline constexpr u32 kGhosts = 8;
inline constexpr u32 kMaxStarLines = 8;

extern const GlareTypeRow kGlareTypeRows[kGlareTypes];
extern const StarTypeRow kStarTypeRows[kStarTypes];
extern const GhostEntry kGhostSetA[kGhosts];
extern const GhostEntry kGhostSetB[kGhosts];
