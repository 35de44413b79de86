// The sums of an output frame: how every surface format reads, where source pixels land, and
// that each output pixel is the mean of exactly what it received.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "capture/capture_accumulator.h"
#include "foundation/half_float.h"
#include "foundation/temp_folder_testing.h"

namespace {

struct Picture {
    u32 width, height;
    std::vector<u8> texels; // A8R8G8B8: blue, green, red, alpha
    Picture(u32 w, u32 h) : width(w), height(h), texels(size_t(w) * h * 4, 0) {}
    void set(u32 x, u32 y, u8 r, u8 g, u8 b, u8 a = 255)
    {
        u8* p = &texels[(size_t(y) * width + x) * 4];
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    }
    void fill(u8 r, u8 g, u8 b, u8 a = 255)
    {
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                set(x, y, r, g, b, a);
    }
};

CapturePlan planFor(u32 scaling, u32 aa, u32 mb, u32 width, u32 height)
{
    CaptureSettings s;
    s.scaling = scaling;
    s.antiAliasing = aa;
    s.motionBlur = mb;
    CapturePlan plan;
    std::string error;
    EXPECT_TRUE(capturePlan(s, width, height, plan, error)) << error;
    return plan;
}

// Output row `y` as (b, g, r, a) quadruples.
std::vector<u8> row(CaptureAccumulator& sums, const CapturePlan& plan, u32 y)
{
    std::vector<u8> out(size_t(plan.outputWidth) * 4);
    std::string error;
    EXPECT_TRUE(sums.resolveRow(y, out.data(), error)) << error;
    return out;
}

TEST(CaptureAccumulator, EveryFormatReadsAsEightBitChannels)
{
    auto argb = [](u8 b, u8 g, u8 r, u8 a) { return std::vector<u8>{b, g, r, a}; };
    auto word = [](u32 v) {
        std::vector<u8> bytes(4);
        std::memcpy(bytes.data(), &v, 4);
        return bytes;
    };
    auto halves = [](f32 r, f32 g, f32 b, f32 a) {
        std::vector<u8> bytes(8);
        const u16 h[4] = {rkFloatToHalf(r), rkFloatToHalf(g), rkFloatToHalf(b), rkFloatToHalf(a)};
        std::memcpy(bytes.data(), h, 8);
        return bytes;
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    struct Case {
        RdFormat format;
        std::vector<u8> texel;
        u32 rgba[4];
    } cases[] = {
        {RdFormat::A8R8G8B8, argb(1, 2, 3, 4), {3, 2, 1, 4}},
        {RdFormat::X8R8G8B8, argb(10, 20, 30, 0), {30, 20, 10, 0}},
        {RdFormat::A8B8G8R8, argb(1, 2, 3, 4), {1, 2, 3, 4}},
        {RdFormat::X8B8G8R8, argb(5, 6, 7, 8), {5, 6, 7, 8}},
        // 10:10:10:2, red lowest: each value v gives trunc(v / 1023 x 255), alpha a trunc(a / 3 x 255).
        {RdFormat::A2B10G10R10, word(1023u | 512u << 10 | 0u << 20 | 2u << 30), {255, 127, 0, 170}},
        {RdFormat::A2R10G10B10, word(1023u | 512u << 10 | 4u << 20 | 3u << 30), {0, 127, 255, 255}},
        // Half floats: |h| x 255, at most 255; NaN adds nothing.
        {RdFormat::A16B16G16R16F, halves(0.5f, -0.25f, 2.0f, 1.0f), {127, 63, 255, 255}},
        {RdFormat::A16B16G16R16F, halves(nan, inf, -inf, 0.0f), {0, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(CaptureAccumulator::supports(c.format));
        u32 got[4];
        CaptureAccumulator::decode(c.format, c.texel.data(), got);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], c.rgba[i]) << "format " << u32(c.format) << " channel " << i;
    }
    EXPECT_FALSE(CaptureAccumulator::supports(RdFormat::R5G6B5));
}

TEST(CaptureAccumulator, EachPixelIsTheMeanOfEightSamples)
{
    // mAntiAliasing 4 x mMotionBlur 2 at the same size: eight pictures a frame.
    const CapturePlan plan = planFor(CAPTURE_SAME, 4, 2, 3, 2);
    CaptureAccumulator sums;
    std::string error;
    ASSERT_TRUE(sums.make(plan, "", error)) << error;
    const u8 reds[8] = {0, 255, 255, 255, 0, 0, 10, 13}; // sum 788, mean 98.5
    for (u8 red : reds) {
        Picture p(3, 2);
        p.fill(red, 255 - red, 7, 255);
        ASSERT_TRUE(sums.add(p.texels.data(), 12, RdFormat::A8R8G8B8, 0, 0, error));
    }
    for (u32 y = 0; y < 2; ++y) {
        const std::vector<u8> out = row(sums, plan, y);
        for (u32 x = 0; x < 3; ++x) {
            EXPECT_EQ(out[x * 4 + 2], 98) << x;  // red
            EXPECT_EQ(out[x * 4 + 1], 156) << x; // green: (2040 - 788) / 8
            EXPECT_EQ(out[x * 4 + 0], 7) << x;   // blue
            EXPECT_EQ(out[x * 4 + 3], 255) << x; // alpha
            EXPECT_EQ(sums.samplesAt(x, y), 8u);
        }
    }
}

TEST(CaptureAccumulator, ManySamplesOfWhiteStayWhite)
{
    // 16-bit sums would wrap after 257 samples of 255: the picture would go dark.
    const CapturePlan plan = planFor(CAPTURE_QUARTER, 64, 1, 8, 8); // 64 x 16 samples per pixel
    CaptureAccumulator sums;
    std::string error;
    ASSERT_TRUE(sums.make(plan, "", error));
    Picture white(8, 8);
    white.fill(255, 255, 255);
    for (u32 i = 0; i < 64; ++i)
        ASSERT_TRUE(sums.add(white.texels.data(), 32, RdFormat::A8R8G8B8, 0, 0, error));
    EXPECT_EQ(sums.samplesAt(0, 0), 1024u);
    for (u32 y = 0; y < plan.outputHeight; ++y)
        for (u8 v : row(sums, plan, y))
            EXPECT_EQ(v, 255);
}

TEST(CaptureAccumulator, ShrinkingAnOddPictureAveragesWhatEachPixelGot)
{
    // 5 x 3 at half size: 2 x 1. Output column 0 takes source columns 0-2, column 1 takes 3-4;
    // the only row takes all three source rows. Dividing everything by 4 would brighten column 0
    // past white.
    const CapturePlan plan = planFor(CAPTURE_HALF, 1, 1, 5, 3);
    ASSERT_EQ(plan.outputWidth, 2u);
    ASSERT_EQ(plan.outputHeight, 1u);
    CaptureAccumulator sums;
    std::string error;
    ASSERT_TRUE(sums.make(plan, "", error));
    Picture p(5, 3);
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 5; ++x)
            p.set(x, y, x < 3 ? 240 : 60, u8(x * 50), 0);
    ASSERT_TRUE(sums.add(p.texels.data(), 20, RdFormat::A8R8G8B8, 0, 0, error));
    const std::vector<u8> out = row(sums, plan, 0);
    EXPECT_EQ(out[2], 240); // the mean of nine 240s
    EXPECT_EQ(out[1], 50);  // green (0 + 50 + 100) / 3
    EXPECT_EQ(out[6], 60);
    EXPECT_EQ(out[5], 175); // (150 + 200) / 2
    EXPECT_EQ(sums.samplesAt(0, 0), 9u);
    EXPECT_EQ(sums.samplesAt(1, 0), 6u);
}

TEST(CaptureAccumulator, GridRendersFillTheirOwnSubPixels)
{
    // x 2: four renders, each landing on one pixel of every 2 x 2 block.
    const CapturePlan plan = planFor(CAPTURE_TIMES2, 1, 1, 2, 1);
    CaptureAccumulator sums;
    std::string error;
    ASSERT_TRUE(sums.make(plan, "", error));
    for (u32 cy = 0; cy < 2; ++cy)
        for (u32 cx = 0; cx < 2; ++cx) {
            Picture p(2, 1);
            p.set(0, 0, u8(10 + cx + 2 * cy), 0, 0);
            p.set(1, 0, u8(20 + cx + 2 * cy), 0, 0);
            ASSERT_TRUE(sums.add(p.texels.data(), 8, RdFormat::A8R8G8B8, cx, cy, error));
        }
    const std::vector<u8> top = row(sums, plan, 0), bottom = row(sums, plan, 1);
    const u8 expectedTop[4] = {10, 11, 20, 21}, expectedBottom[4] = {12, 13, 22, 23};
    for (u32 x = 0; x < 4; ++x) {
        EXPECT_EQ(top[x * 4 + 2], expectedTop[x]) << x;
        EXPECT_EQ(bottom[x * 4 + 2], expectedBottom[x]) << x;
    }
}

TEST(CaptureAccumulator, TheTemporaryFileGivesWhatMemoryGives)
{
    TestTempFolder folder;
    const CapturePlan plan = planFor(CAPTURE_HALF, 2, 1, 9, 7);
    CaptureAccumulator inMemory, onDisk;
    std::string error;
    ASSERT_TRUE(inMemory.make(plan, "", error));
    ASSERT_TRUE(onDisk.make(plan, folder / "acctemp.bin", error)) << error;
    for (u32 frame = 0; frame < 2; ++frame) {
        for (u32 render = 0; render < 2; ++render) {
            Picture p(9, 7);
            for (u32 y = 0; y < 7; ++y)
                for (u32 x = 0; x < 9; ++x)
                    p.set(x, y, u8(x * 25 + render), u8(y * 30 + frame), u8(x * y), u8(200 + render));
            ASSERT_TRUE(inMemory.add(p.texels.data(), 36, RdFormat::A8R8G8B8, 0, 0, error));
            ASSERT_TRUE(onDisk.add(p.texels.data(), 36, RdFormat::A8R8G8B8, 0, 0, error)) << error;
        }
        for (u32 y = 0; y < plan.outputHeight; ++y)
            EXPECT_EQ(row(inMemory, plan, y), row(onDisk, plan, y)) << "frame " << frame << " row " << y;
        inMemory.clear();
        onDisk.clear();
    }
    onDisk.release();
    EXPECT_FALSE(std::filesystem::exists(folder / "acctemp.bin")); // the file goes with the sums
}

} // namespace
