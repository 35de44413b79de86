// The PAM reader and writer the golden images use, and the comparison.
#include "render/gl/golden_image_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Reads the PAM header one line at a time up to ENDHDR, taking the first word of each line as the
// key; unknown keys are skipped and TUPLTYPE is read but never checked. It fails on a missing
// file, a first line other than P7, no ENDHDR, DEPTH other than 4, MAXVAL other than 255, or a
// side of 0 or over 4096. `out` gets its size before the pixels are read, so a short file can
// leave it partly filled.
bool goldenRead(const std::string& path, GoldenImage* out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string line;
    if (!std::getline(file, line) || line != "P7")
        return false;
    u32 width = 0, height = 0, depth = 0, maxval = 0;
    std::string tupltype;
    // When the file ends first, getline leaves `line` empty, so the ENDHDR check below rejects the
    // header.
    while (std::getline(file, line) && line != "ENDHDR") {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "WIDTH")
            fields >> width;
        else if (key == "HEIGHT")
            fields >> height;
        else if (key == "DEPTH")
            fields >> depth;
        else if (key == "MAXVAL")
            fields >> maxval;
        else if (key == "TUPLTYPE")
            fields >> tupltype;
    }
    // The 4096 cap bounds the buffer at 4096 * 4096 * 4 = 67,108,864 bytes.
    if (line != "ENDHDR" || depth != 4 || maxval != 255 || width == 0 || height == 0 || width > 4096 || height > 4096)
        return false;
    out->width = width;
    out->height = height;
    out->rgba.resize(size_t(width) * height * 4);
    file.read(reinterpret_cast<char*>(out->rgba.data()), std::streamsize(out->rgba.size()));
    // gcount is the number of bytes the read actually got, so a short body fails; bytes past the
    // image are ignored.
    return size_t(file.gcount()) == out->rgba.size();
}

// The header always says DEPTH 4 and MAXVAL 255, and `rgba` is written as it is, without checking
// it against width * height * 4.
bool goldenWrite(const std::string& path, const GoldenImage& image)
{
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    file << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height
         << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    file.write(reinterpret_cast<const char*>(image.rgba.data()), std::streamsize(image.rgba.size()));
    return bool(file);
}

// A pixel's score is its largest absolute difference over all four channels, alpha included, and
// the result is the largest score. The diff pixel is grey at 16 times the score, capped at 255 and
// opaque: a score of 7 shows as 112, and 16 or more shows as 255. When the sizes differ, `diff` is
// left untouched.
int goldenCompare(const GoldenImage& expected, const GoldenImage& actual, GoldenImage* diff)
{
    if (expected.width != actual.width || expected.height != actual.height ||
        expected.rgba.size() != actual.rgba.size())
        return -1;
    diff->width = actual.width;
    diff->height = actual.height;
    diff->rgba.assign(actual.rgba.size(), 0);
    int worst = 0;
    // Both buffers are indexed up to actual's size, which the check above has made equal to
    // expected's.
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
        int pixelWorst = 0;
        for (size_t c = 0; c < 4; ++c)
            pixelWorst = std::max(pixelWorst, std::abs(int(expected.rgba[i + c]) - int(actual.rgba[i + c])));
        worst = std::max(worst, pixelWorst);
        u8 shown = u8(std::min(255, pixelWorst * 16));
        diff->rgba[i] = shown;
        diff->rgba[i + 1] = shown;
        diff->rgba[i + 2] = shown;
        diff->rgba[i + 3] = 255;
    }
    return worst;
}

std::string goldenCheck(const std::string& name, const GoldenImage& actual, int tolerance)
{
    std::string expectedPath = std::string(QT_GOLDEN_DIR) + "/" + name + ".pam";
    const char* update = std::getenv("QT_UPDATE_GOLDEN");
    // An unset, empty or "0" value compares; any other value overwrites the expected file and the
    // check passes.
    if (update && *update && std::strcmp(update, "0") != 0) {
        if (!goldenWrite(expectedPath, actual))
            return "cannot write " + expectedPath;
        return {};
    }
    GoldenImage expected, diff;
    if (!goldenRead(expectedPath, &expected))
        return "cannot read " + expectedPath + " (QT_UPDATE_GOLDEN=1 writes it)";
    int worst = goldenCompare(expected, actual, &diff);
    // A size mismatch (-1) always fails, and it is reported as -1 levels in the message.
    if (worst >= 0 && worst <= tolerance)
        return {};
    std::filesystem::create_directories(QT_GOLDEN_OUT);
    std::string base = std::string(QT_GOLDEN_OUT) + "/" + name;
    // The write results are not checked here, so the message is returned even if these files could
    // not be written.
    goldenWrite(base + ".actual.pam", actual);
    if (worst >= 0)
        goldenWrite(base + ".diff.pam", diff);
    char text[512];
    std::snprintf(text, sizeof text, "%s differs from the expected image by up to %d levels (allowed %d); see %s.*.pam",
                  name.c_str(), worst, tolerance, base.c_str());
    return text;
}

namespace {

// changed.rgba[5] is the green channel of the second pixel, 20 becoming 27, so the largest
// difference is 7. A 1 x 1 image against the 2 x 1 one gives -1.
TEST(GoldenImage, WritesAndReadsBackAndMeasuresTheLargestDifference)
{
    GoldenImage image{2, 1, {1, 2, 3, 255, 10, 20, 30, 40}};
    std::string path = std::string(QT_GOLDEN_OUT) + "/roundtrip.pam";
    std::filesystem::create_directories(QT_GOLDEN_OUT);
    ASSERT_TRUE(goldenWrite(path, image));
    GoldenImage back;
    ASSERT_TRUE(goldenRead(path, &back));
    EXPECT_EQ(back.width, 2u);
    EXPECT_EQ(back.rgba, image.rgba);

    GoldenImage changed = image, diff;
    changed.rgba[5] = 27; // 7 levels off
    EXPECT_EQ(goldenCompare(image, changed, &diff), 7);
    EXPECT_EQ(goldenCompare(image, GoldenImage{1, 1, {0, 0, 0, 0}}, &diff), -1);
}

TEST(GoldenImage, RefusesFilesThatAreNoRgbaPam)
{
    std::string path = std::string(QT_GOLDEN_OUT) + "/bad.pam";
    std::filesystem::create_directories(QT_GOLDEN_OUT);
    // The cases are a P6 magic, DEPTH 3, and ENDHDR followed by 5 bytes where 2 * 1 * 4 = 8 are
    // needed.
    const char* bodies[] = {"P6\n2 1\n255\n", "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nENDHDR\n",
                            "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nENDHDR\nshort"};
    for (const char* body : bodies) {
        // The temporary stream is flushed and closed at the end of this statement, before
        // goldenRead opens the file.
        std::ofstream(path, std::ios::binary) << body;
        GoldenImage image;
        EXPECT_FALSE(goldenRead(path, &image)) << body;
    }
}

} // namespace
