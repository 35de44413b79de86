// What the capture writes: BMP and TGA pictures byte for byte, and videos that FFmpeg decodes
// back to the frames, size and sound they were given.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "capture/capture_image_writer.h"
#include "capture/capture_video_writer.h"
#include "capture/video_probe_testing.h"
#include "foundation/byte_order.h"
#include "foundation/temp_folder_testing.h"

namespace {

// Reads the whole file as bytes; a path that cannot be opened gives an empty vector, which the
// size assertions then catch.
std::vector<u8> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 3 x 2 picture: pixel (x, y) has blue x, green y, red 10 x + y, alpha 200.
CaptureRowSource smallPicture()
{
    // Each call fills the 12 bytes of row y in blue, green, red, alpha order and returns true, so
    // this source never fails.
    return [](u32 y, u8* bgra, std::string&) {
        for (u32 x = 0; x < 3; ++x) {
            bgra[x * 4 + 0] = u8(x);
            bgra[x * 4 + 1] = u8(y);
            bgra[x * 4 + 2] = u8(10 * x + y);
            bgra[x * 4 + 3] = 200;
        }
        return true;
    };
}

TEST(CaptureImages, BmpIsBottomUpWithRowsPaddedToFourBytes)
{
    TestTempFolder folder;
    std::string error;
    ASSERT_TRUE(writeCaptureImage(CaptureImageFormat::Bmp, folder / "a.bmp", 3, 2, smallPicture(), error)) << error;
    const std::vector<u8> file = readFile(folder / "a.bmp");
    ASSERT_EQ(file.size(), 54u + 2 * 12); // rows of 9 bytes padded to 12
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(rkLoadU32(&file[2]), file.size());
    EXPECT_EQ(rkLoadU32(&file[6]), 0u);  // reserved
    EXPECT_EQ(rkLoadU32(&file[10]), 54u); // pixels at
    // Info header size 40, then width 3 and height 2; one plane and 24 bits per pixel follow at
    // offsets 26 and 28.
    EXPECT_EQ(rkLoadU32(&file[14]), 40u);
    EXPECT_EQ(rkLoadU32(&file[18]), 3u);
    EXPECT_EQ(rkLoadU32(&file[22]), 2u); // positive: bottom row first
    EXPECT_EQ(rkLoadU16(&file[26]), 1u);
    EXPECT_EQ(rkLoadU16(&file[28]), 24u);
    for (u32 at = 30; at < 54; ++at)
        EXPECT_EQ(file[at], 0) << at; // no compression, sizes, resolutions and colours 0
    // The bottom row (y = 1) is stored first: pixels (0,1), (1,1), (2,1) give blue, green, red 0 1
    // 1, 1 1 11 and 2 1 21, alpha is dropped, and three zero bytes pad the row from 9 to 12.
    const u8 bottom[12] = {0, 1, 1, 1, 1, 11, 2, 1, 21, 0, 0, 0}, top[12] = {0, 0, 0, 1, 0, 10, 2, 0, 20, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&file[54], bottom, 12), 0);
    EXPECT_EQ(std::memcmp(&file[66], top, 12), 0);
}

TEST(CaptureImages, TgaIsBottomUpWithAlpha)
{
    TestTempFolder folder;
    std::string error;
    ASSERT_TRUE(writeCaptureImage(CaptureImageFormat::Tga, folder / "a.tga", 3, 2, smallPicture(), error)) << error;
    const std::vector<u8> file = readFile(folder / "a.tga");
    ASSERT_EQ(file.size(), 18u + 3 * 2 * 4);
    // Image type 2 at byte 2, width 3 and height 2 as little-endian 16-bit values at bytes 12 and
    // 14, 32 bits per pixel at byte 16, and a descriptor byte of 0.
    const u8 header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0};
    EXPECT_EQ(std::memcmp(file.data(), header, 18), 0);
    // Pixel (0, 1), the bottom row's left end, comes first with its alpha 200 kept; the file ends
    // with (2, 0), the top row's right end: blue 2, green 0, red 20.
    const u8 firstBottomPixel[4] = {0, 1, 1, 200};
    EXPECT_EQ(std::memcmp(&file[18], firstBottomPixel, 4), 0);
    const u8 lastTopPixel[4] = {2, 0, 20, 200};
    EXPECT_EQ(std::memcmp(&file[file.size() - 4], lastTopPixel, 4), 0);
}

TEST(CaptureImages, SizesTheFormatsCannotHoldAreRefused)
{
    std::string error;
    u8 tga[18], bmp[54];
    EXPECT_TRUE(captureTgaHeader(65535, 1, tga, error));
    // A 16-bit side would wrap 65536 to 0.
    EXPECT_FALSE(captureTgaHeader(65536, 16, tga, error));
    EXPECT_NE(error.find("65535"), std::string::npos);
    EXPECT_FALSE(captureTgaHeader(16, 70000, tga, error));
    // The file size is 32 bits.
    EXPECT_TRUE(captureBmpHeader(30000, 30000, bmp, error)) << error;
    // 40000 × 40000 × 3 is 4.8e9 bytes, past 2^32 − 1, while 30000 × 30000 × 3 + 54 is about 2.7e9
    // and fits; both row lengths are already multiples of four.
    EXPECT_FALSE(captureBmpHeader(40000, 40000, bmp, error));
}

TEST(CaptureImages, AFailedPictureLeavesNoFileBehind)
{
    TestTempFolder folder;
    std::string error;
    // Only row 0 fails, so the write fails whichever order the writer asks for rows in, and the
    // source's own text must come back as the error.
    const CaptureRowSource failing = [](u32 y, u8*, std::string& why) {
        why = "no more rows";
        return y > 0;
    };
    EXPECT_FALSE(writeCaptureImage(CaptureImageFormat::Bmp, folder / "b.bmp", 3, 2, failing, error));
    EXPECT_EQ(error, "no more rows");
    EXPECT_FALSE(std::filesystem::exists(folder / "b.bmp"));
}

// Picture n: a vertical gradient with a bright square that moves right n x 4 pixels.
CaptureRowSource movingPicture(u32 n, u32 width)
{
    return [n, width](u32 y, u8* bgra, std::string&) {
        for (u32 x = 0; x < width; ++x) {
            // The square covers x from 4n to 4n + 7 and rows 4 to 11, e.g. x 12 to 19 for n = 3;
            // from n = 10 it lies wholly off pictures 36 or 37 wide.
            const bool square = x >= n * 4 && x < n * 4 + 8 && y >= 4 && y < 12;
            // Outside the square blue grows with y, green with x, and red stays 40, far from the
            // square's 250; y × 8 and x × 3 fit a byte at the sizes used here.
            bgra[x * 4 + 0] = square ? 250 : u8(y * 8);
            bgra[x * 4 + 1] = square ? 250 : u8(x * 3);
            bgra[x * 4 + 2] = square ? 250 : 40;
            bgra[x * 4 + 3] = 255;
        }
        return true;
    };
}

TEST(CaptureVideo, EveryContainerDecodesToItsFramesSizeAndSound)
{
    struct Case {
        CaptureContainer container;
        u32 width, height;
        const char* videoCodec;
        const char* audioCodec;
        u32 decodedWidth; // 4:2:0 H.264 needs whole chroma samples
    } cases[] = {
        {CaptureContainer::Avi, 37, 21, "ffv1", "pcm_s16le", 37},
        {CaptureContainer::Mp4, 37, 21, "h264", "aac", 38},
        {CaptureContainer::WebM, 36, 20, "vp9", "opus", 36},
    };
    for (const Case& c : cases) {
        std::string why;
        // A container without its encoders counts as a failure but does not stop the other cases.
        if (!CaptureVideoWriter::available(c.container, why)) {
            ADD_FAILURE() << why;
            continue;
        }
        TestTempFolder folder;
        const std::string path = folder / (std::string("v.") + CaptureVideoWriter::extension(c.container));
        CaptureVideoWriter writer;
        CaptureVideoWriter::Setup setup;
        setup.container = c.container;
        setup.width = c.width;
        setup.height = c.height;
        setup.fps = 30.0f;
        setup.audioChannels = 2;
        std::string error;
        ASSERT_TRUE(writer.open(path, setup, error)) << error;
        const u32 frames = 12;
        // 1600 stereo frames per picture is 48000 / 30, so sound and pictures last equally long;
        // the sawtooth runs from −10000 to 9900.
        std::vector<s16> sound(1600 * 2);
        for (size_t i = 0; i < sound.size(); ++i)
            sound[i] = s16((i % 200) * 100 - 10000);
        for (u32 n = 0; n < frames; ++n) {
            ASSERT_TRUE(writer.writeFrame(movingPicture(n, c.width), error)) << error;
            ASSERT_TRUE(writer.writeAudio(sound.data(), 1600, error)) << error;
        }
        ASSERT_TRUE(writer.close(error)) << error;

        VideoProbe probe;
        ASSERT_TRUE(probeVideo(path, probe, error, frames)) << error;
        EXPECT_EQ(probe.videoCodec, c.videoCodec);
        EXPECT_EQ(probe.audioCodec, c.audioCodec);
        EXPECT_EQ(probe.videoFrames, frames) << c.videoCodec;
        EXPECT_EQ(probe.width, c.decodedWidth) << c.videoCodec;
        EXPECT_EQ(probe.audioChannels, 2u);
        EXPECT_EQ(probe.audioRate, 48000u);
        // The whole sound is there (lossy codecs may add their priming samples).
        EXPECT_GE(probe.audioSamples, u64(frames) * 1600) << c.audioCodec;
        EXPECT_LE(probe.audioSamples, u64(frames) * 1600 + 2048) << c.audioCodec;
        ASSERT_EQ(probe.pictures.size(), size_t(frames));
        // The square has moved from picture to picture: the frames are in order.
        for (u32 n : {0u, 3u, 6u}) {
            const std::vector<u8>& rgb = probe.pictures[n];
            // Offsets of red in packed RGB rows of the decoded width: pixel (4n + 4, 8) is inside
            // the square and x = (4n + 20) mod width is outside it, e.g. n = 6 at width 37 gives x
            // = 7 while the square spans 24 to 31.
            const size_t inside = (size_t(8) * probe.width + n * 4 + 4) * 3;
            const size_t outside = (size_t(8) * probe.width + ((n * 4 + 20) % c.width)) * 3;
            // Red is 250 inside and 40 outside, so the bounds 200 and 120 leave room for lossy
            // codecs.
            EXPECT_GT(rgb[inside], 200) << c.videoCodec << " picture " << n;
            EXPECT_LT(rgb[outside], 120) << c.videoCodec << " picture " << n;
        }
    }
}

TEST(CaptureVideo, LosslessAviKeepsEveryPixel)
{
    TestTempFolder folder;
    CaptureVideoWriter writer;
    // The default Setup is AVI with no sound, so only the picture stream is written.
    CaptureVideoWriter::Setup setup;
    setup.width = 20;
    setup.height = 16;
    std::string error;
    ASSERT_TRUE(writer.open(folder / "l.avi", setup, error)) << error;
    ASSERT_TRUE(writer.writeFrame(movingPicture(2, 20), error));
    ASSERT_TRUE(writer.close(error)) << error;
    VideoProbe probe;
    ASSERT_TRUE(probeVideo(folder / "l.avi", probe, error, 1)) << error;
    ASSERT_EQ(probe.pictures.size(), 1u);
    std::string ignored;
    std::vector<u8> row(20 * 4);
    for (u32 y = 0; y < 16; ++y) {
        // The same row is made again to compare with; the probe's pixels are RGB while the row is
        // BGRA, so indices 0 and 2 swap, and alpha is not compared.
        movingPicture(2, 20)(y, row.data(), ignored);
        for (u32 x = 0; x < 20; ++x) {
            const u8* rgb = &probe.pictures[0][(size_t(y) * 20 + x) * 3];
            ASSERT_EQ(rgb[0], row[x * 4 + 2]) << x << "," << y;
            ASSERT_EQ(rgb[1], row[x * 4 + 1]) << x << "," << y;
            ASSERT_EQ(rgb[2], row[x * 4 + 0]) << x << "," << y;
        }
    }
}

} // namespace
