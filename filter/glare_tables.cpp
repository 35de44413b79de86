/*
 * Constant tables read by the tone-map glare: a row of settings for each glare type, a row for
 * each star type, and two ghost sets. The header's counts fix each array's size, so an extra row
 * fails to compile and a missing one is filled with zeros.
 */
#include "filter/glare_tables.h"

// The columns follow GlareTypeRow: name, glare, bloom, ghost, ghostDistortion, star, starType,
// starInclinationDegrees, chromaticAberration, then the three after-image values. starType indexes
// kStarTypeRows, so it must stay below kStarTypes; the rows here use 0 to 6.
const GlareTypeRow kGlareTypeRows[kGlareTypes] = {
    {"Disable", 0.0f, 0.0f, 0.0f, 0.01f, 0.0f, 0, 0, 0.5f, 0.0f, 0.0f, 0.0f},
    {"Camera", 1.5f, 1.2f, 1.0f, 0.0f, 1.0f, 1, 0, 0.5f, 0.125f, 0.9f, 1.0f},
    {"Natural Bloom", 1.5f, 1.2f, 0.0f, 0.0f, 0.0f, 0, 0, 0.0f, 0.2f, 0.85f, 0.5f},
    {"Cheap Lens Camera", 1.25f, 2.0f, 1.5f, 0.05f, 2.0f, 1, 0, 0.5f, 0.09f, 0.95f, 1.0f},
    {"Cross Screen Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.5f, 2, 25, 0.5f, 0.1f, 0.93f, 1.0f},
    {"Spectral Cross Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.8f, 2, 70, 1.5f, 0.1f, 0.93f, 1.0f},
    {"Snow Cross Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.5f, 3, 10, 0.5f, 0.1f, 0.93f, 1.0f},
    {"Spectral Snow Cross", 1.0f, 2.0f, 1.7f, 0.0f, 1.8f, 3, 40, 1.5f, 0.1f, 0.93f, 1.0f},
    {"Sunny Cross Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.5f, 5, 0, 0.5f, 0.1f, 0.93f, 1.0f},
    {"Spectral Sunny Cross", 1.0f, 2.0f, 1.7f, 0.0f, 1.8f, 5, 45, 1.5f, 0.1f, 0.93f, 1.0f},
    {"Cine Camera Vert Slits", 1.0f, 2.0f, 1.5f, 0.0f, 1.0f, 4, 90, 0.5f, 0.1f, 0.93f, 1.0f},
    {"Cine Camera Horiz Slits", 1.0f, 2.0f, 1.5f, 0.0f, 1.0f, 4, 0, 0.5f, 0.1f, 0.93f, 1.0f},
    {"Infinite Light Dir", 1.0f, 0.0f, 1.2f, 0.0f, 1.0f, 6, 0, 0.3f, 0.1f, 0.93f, 0.0f},
};

// The columns follow StarTypeRow: lines, passes, length, attenuation, secondAttenuation,
// inclinationDegrees, rotation. No row has more lines than kMaxStarLines (8), and row 0 makes no
// lines at all.
const StarTypeRow kStarTypeRows[kStarTypes] = {
    {0, 0, 0.0f, 0.0f, 0.0f, 0, false},     {4, 3, 1.0f, 0.85f, 0.85f, 0, true},
    {4, 3, 1.0f, 0.95f, 0.95f, 0, true},    {6, 3, 1.0f, 0.96f, 0.96f, 20, true},
    {2, 3, 1.0f, 0.96f, 0.96f, 0, false},   {8, 3, 1.0f, 0.88f, 0.95f, 0, false},
    {1, 3, 1.1f, 0.95f, 0.95f, 0, false},
};

// Each entry is a scaling, of either sign, and an RGBA colour whose alpha is 1.
const GhostEntry kGhostSetA[kGhosts] = {
    {-1.4f, {0.85f, 0.79f, 0.84f, 1}}, {-2.3f, {0.87f, 0.73f, 0.85f, 1}}, {-4.5f, {0.86f, 0.76f, 0.9f, 1}},
    {10.0f, {0.68f, 0.58f, 0.86f, 1}}, {4.5f, {0.55f, 0.55f, 0.78f, 1}},  {2.5f, {0.68f, 0.74f, 0.95f, 1}},
    {1.2f, {0.55f, 0.76f, 0.68f, 1}},  {0.6f, {0.69f, 0.82f, 0.7f, 1}},
};

const GhostEntry kGhostSetB[kGhosts] = {
    {-1.0f, {0.5f, 0.5f, 0.5f, 1}}, {-2.0f, {0.8f, 0.3f, 0.3f, 1}}, {-4.0f, {1.0f, 0.2f, 0.2f, 1}},
    {7.0f, {0.5f, 0.2f, 0.6f, 1}},  {5.0f, {0.2f, 0.2f, 1.0f, 1}},  {3.0f, {0.2f, 0.3f, 0.7f, 1}},
    {1.2f, {0.2f, 0.6f, 0.2f, 1}},  {0.4f, {0.3f, 0.5f, 0.3f, 1}},
};
