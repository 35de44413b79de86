/*
 * Reads and writes RGBA8 PNG files through stb_image, measures how far two images differ, and
 * joins the two steps into the check that picture tests use. goldenCheckIn either writes the
 * expected image (update mode) or reads it, compares it with the actual image and, on a mismatch,
 * writes the actual and difference images to QT_GOLDEN_OUT and returns a message. An empty message
 * means success.
 */
#include "render/golden_image_testing.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

bool goldenReadPng(const std::string& path, GoldenImage* out)
{
    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels makes grey or RGB files come back as RGBA; `channels` only receives
    // the file's own count.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels)
        return false;
    out->width = u32(width);
    out->height = u32(height);
    out->rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

bool goldenWritePng(const std::string& path, const GoldenImage& image)
{
    // Zero-sized images, and pixel data whose length disagrees with width×height×4, are refused.
    if (image.width == 0 || image.height == 0 || image.rgba.size() != size_t(image.width) * image.height * 4)
        return false;
    return stbi_write_png(path.c_str(), int(image.width), int(image.height), 4, image.rgba.data(),
                          int(image.width * 4)) != 0;
}

GoldenDifference goldenCompare(const GoldenImage& expected, const GoldenImage& actual, int levels,
                               GoldenImage* diff)
{
    GoldenDifference result;
    // Byte counts are compared as well, so a vector shorter than its header claims is never
    // indexed.
    result.sameSize = expected.width == actual.width && expected.height == actual.height &&
                      expected.rgba.size() == actual.rgba.size();
    if (!result.sameSize)
        return result;
    diff->width = actual.width;
    diff->height = actual.height;
    diff->rgba.assign(actual.rgba.size(), 0);
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
        // A pixel's difference is its largest channel difference, e.g. |100-164| = 64 in alpha
        // alone.
        int pixelWorst = 0;
        for (size_t c = 0; c < 4; ++c)
            pixelWorst = std::max(pixelWorst, std::abs(int(expected.rgba[i + c]) - int(actual.rgba[i + c])));
        result.worst = std::max(result.worst, pixelWorst);
        const bool beyond = pixelWorst > levels;
        result.differing += beyond ? 1 : 0;
        // Small differences are scaled by 16 and capped: 3 shows as 48, and 16 or more shows as
        // 255.
        const u8 shown = u8(std::min(255, pixelWorst * 16));
        diff->rgba[i] = beyond ? 255 : shown;
        diff->rgba[i + 1] = beyond ? 0 : shown;
        diff->rgba[i + 2] = beyond ? 0 : shown;
        // The diff image is always opaque so that it views plainly.
        diff->rgba[i + 3] = 255;
    }
    return result;
}

std::string goldenCheckIn(const std::string& folder, const std::string& name, const GoldenImage& actual,
                          GoldenTolerance tolerance)
{
    const std::string expectedPath = folder + "/" + name + ".png";
    const char* update = std::getenv("QT_UPDATE_GOLDEN");
    // Any non-empty value other than "0" switches to update mode, which rewrites the expected
    // image and passes.
    if (update && *update && std::strcmp(update, "0") != 0) {
        std::filesystem::create_directories(folder);
        return goldenWritePng(expectedPath, actual) ? std::string() : "cannot write " + expectedPath;
    }
    GoldenImage expected, diff;
    if (!goldenReadPng(expectedPath, &expected))
        return "cannot read " + expectedPath + " (QT_UPDATE_GOLDEN=1 writes it)";
    const GoldenDifference d = goldenCompare(expected, actual, tolerance.levels, &diff);
    // Passing needs the same size, and no more differing pixels than allowed; by default none are
    // allowed.
    if (d.sameSize && d.differing <= tolerance.pixels)
        return {};
    std::filesystem::create_directories(QT_GOLDEN_OUT);
    const std::string base = std::string(QT_GOLDEN_OUT) + "/" + name;
    goldenWritePng(base + ".actual.png", actual);
    // snprintf cuts messages longer than 640 bytes.
    char text[640];
    // On a size mismatch goldenCompare did not fill `diff`, so only the actual image is written.
    if (!d.sameSize) {
        std::snprintf(text, sizeof text, "%s is %ux%u, the expected image %ux%u; see %s.actual.png", name.c_str(),
                      actual.width, actual.height, expected.width, expected.height, base.c_str());
        return text;
    }
    goldenWritePng(base + ".diff.png", diff);
    std::snprintf(text, sizeof text,
                  "%s: %u pixels differ by more than %d levels (at most %u may), up to %d levels; see %s.actual.png "
                  "and %s.diff.png",
                  name.c_str(), d.differing, tolerance.levels, tolerance.pixels, d.worst, base.c_str(), base.c_str());
    return text;
}
