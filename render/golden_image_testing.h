#pragma once
// The golden-image comparison every picture test shares. Expected images are PNG files in the
// test's folder's `golden/` (QT_GOLDEN_DIR); a mismatch writes `<name>.actual.png` and
// `<name>.diff.png` to the build tree's `golden-diff/` (QT_GOLDEN_OUT). Set QT_UPDATE_GOLDEN=1 to
// write the expected images from the current output instead of comparing, then look at them.
#include <string>
#include <vector>

#include "foundation/types.h"

// RGBA, 8 bits a channel, top row first.
struct GoldenImage {
    u32 width = 0, height = 0;
    std::vector<u8> rgba;
};

// A pixel differs when any channel is off by more than `levels`; at most `pixels` may differ.
// A bound above zero absorbs rasteriser noise on a few edge pixels, never a shifted edge.
struct GoldenTolerance {
    int levels = 3;
    u32 pixels = 0;
};

struct GoldenDifference {
    bool sameSize = false;
    int worst = 0;      // the largest channel difference
    u32 differing = 0;  // pixels beyond the tolerance's levels
};

bool goldenReadPng(const std::string& path, GoldenImage* out);
bool goldenWritePng(const std::string& path, const GoldenImage& image);
// `diff` gets a picture of the differences: grey scaled up so that small ones show, red where
// a pixel is beyond the tolerance.
GoldenDifference goldenCompare(const GoldenImage& expected, const GoldenImage& actual, int levels,
                               GoldenImage* diff);

// Compares `actual` with the expected image `name` of `folder`; an empty string when it matches,
// else a message saying by how much and where the actual and difference images went.
std::string goldenCheckIn(const std::string& folder, const std::string& name, const GoldenImage& actual,
                          GoldenTolerance tolerance);
#ifdef QT_GOLDEN_DIR
// The same against the calling test program's own golden folder.
inline std::string goldenCheck(const std::string& name, const GoldenImage& actual, GoldenTolerance tolerance = {})
{
    return goldenCheckIn(QT_GOLDEN_DIR, name, actual, tolerance);
}
#endif

#define EXPECT_GOLDEN(name, image, ...) EXPECT_EQ(goldenCheck(name, image __VA_OPT__(, ) __VA_ARGS__), "")
