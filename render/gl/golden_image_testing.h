#pragma once
// Small RGBA images for the golden-image tests, kept as PAM files (a header of text lines and
// the raw RGBA bytes, top row first). Set QT_UPDATE_GOLDEN=1 to write the expected images from
// the current output instead of comparing.
#include <string>
#include <vector>

#include "foundation/types.h"

struct GoldenImage {
    u32 width = 0, height = 0;
    std::vector<u8> rgba;
};

bool goldenRead(const std::string& path, GoldenImage* out);
bool goldenWrite(const std::string& path, const GoldenImage& image);
// The largest channel difference, or -1 when the sizes differ; `diff` gets an image of the
// differences scaled up so that small ones show.
int goldenCompare(const GoldenImage& expected, const GoldenImage& actual, GoldenImage* diff);

// Compares `actual` with the expected image `name` (a file in the source tree's golden folder);
// on a mismatch writes the actual and the difference image to the build folder and returns a
// message, else an empty string.
std::string goldenCheck(const std::string& name, const GoldenImage& actual, int tolerance);
