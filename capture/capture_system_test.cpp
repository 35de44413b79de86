// Frame capture end to end on llvmpipe: the same files at any machine speed, numbering, a full
// disk, sound, sub-pixel renders that add up to a larger picture, and the engine left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "capture/capture_testing.h"
#include "capture/video_probe_testing.h"
#include "foundation/byte_order.h"
#include "foundation/temp_folder_testing.h"
#include "render/golden_image_testing.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
// tests treat as a missing capture.
std::vector<u8> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A capture's BMP as RGBA, top row first.
GoldenImage readBmp(const std::string& path)
{
    // The code takes pixel data to start right after a 54-byte header, as 24-bit rows, with width
    // and height read from offsets 18 and 22.
    const std::vector<u8> file = readFile(path);
    GoldenImage image;
    // A file shorter than the header gives a default image.
    if (file.size() < 54)
        return image;
    image.width = rkLoadU32(&file[18]);
    image.height = rkLoadU32(&file[22]);
    // Each row of three bytes a pixel is padded to a multiple of four. Width 5 gives 15 bytes,
    // rounded up to 16; width 160 gives 480, which is already aligned.
    const size_t stride = (size_t(image.width) * 3 + 3) & ~size_t(3);
    // A file too short to hold every row gives an empty image rather than a read past its end.
    if (file.size() < 54 + stride * image.height)
        return {};
    for (u32 y = 0; y < image.height; ++y) {
        // The bottom row comes first in the file, so output row y reads file row height - 1 - y.
        // Each pixel's blue, green and red bytes become red, green, blue and an opaque alpha.
        const u8* row = &file[54 + stride * (image.height - 1 - y)];
        for (u32 x = 0; x < image.width; ++x)
            image.rgba.insert(image.rgba.end(), {row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255});
    }
    return image;
}

// Sets the options every capture test shares: half-size output, 2 for anti-aliasing and for motion
// blur, view blur power 1, and mCaptureFrame as the frame count that framesWritten is later
// expected to reach.
void settle(sCapture& capture, u32 format, u32 frames)
{
    capture.mFormat = format;
    capture.mScaling = CAPTURE_HALF;
    capture.mAntiAliasing = 2;
    capture.mMotionBlur = 2;
    capture.mViewBlurPower = 1.0f;
    capture.mCaptureFrame = s32(frames);
}

// Captures `frames` frames of the sliding scene on a machine whose frames take `work` seconds;
// the files land in `folder`.
bool captureAt(f64 work, u32 format, u32 frames, const TestTempFolder& folder, bool withSound = false)
{
    // Returns false only when no render system can be made. Failed expectations inside are
    // recorded by gtest, but the function still returns true.
    CaptureStage stage;
    if (!stage.make(320, 180, folder.path(), withSound))
        return false;
    settle(*stage.capture, format, frames);
    stage.capture->mFps = 40.0f; // five whole sound blocks of 5 ms a frame
    EXPECT_TRUE(stage.capture->startCapture()) << stage.capture->lastMessage();
    // The fake clock moves on by `work` seconds after each frame; that is the only thing that
    // differs between the two machine speeds.
    EXPECT_TRUE(stage.runCapture(work));
    EXPECT_EQ(stage.capture->framesWritten(), frames) << stage.capture->lastMessage();
    return true;
}

// Byte-identical files from 4 ms and 250 ms frames show that what is written does not depend on
// how long frames take on the clock.
TEST(CaptureSystem, TwoMachineSpeedsWriteTheSameFiles)
{
    for (u32 format : {u32(CAPTURE_AVI), u32(CAPTURE_BMP)}) {
        TestTempFolder fast, slow;
        ASSERT_TRUE(captureAt(0.004, format, 4, fast));
        ASSERT_TRUE(captureAt(0.25, format, 4, slow));
        std::vector<std::string> names;
        if (format == CAPTURE_AVI)
            names = {"capture0000.avi"};
        else
            names = {"capture0000-00000.bmp", "capture0000-00001.bmp", "capture0000-00002.bmp", "capture0000-00003.bmp"};
        for (const std::string& name : names) {
            const std::vector<u8> a = readFile(fast / name), b = readFile(slow / name);
            ASSERT_FALSE(a.empty()) << name;
            EXPECT_TRUE(a == b) << name << " differs between the two machines";
        }
        // Exactly the requested frames are written: there is no fifth BMP and no second video
        // number.
        EXPECT_FALSE(std::filesystem::exists(fast / (format == CAPTURE_AVI ? "capture0001.avi" : "capture0000-00004.bmp")));
        if (format == CAPTURE_BMP) {
            // The world moved between the frames: the camera slid.
            const GoldenImage first = readBmp(fast / names[0]), last = readBmp(fast / names[3]);
            // Half of the 320 x 180 stage, because settle chose CAPTURE_HALF.
            ASSERT_EQ(first.width, 160u);
            ASSERT_EQ(first.height, 90u);
            EXPECT_FALSE(first.rgba == last.rgba);
        }
    }
}

TEST(CaptureSystem, AVideoDecodesToItsFramesAndSizeWithTheSound)
{
    TestTempFolder folder;
    ASSERT_TRUE(captureAt(0.01, CAPTURE_AVI, 5, folder, true));
    VideoProbe probe;
    std::string error;
    // The probe decodes the file, and the test expects five pictures back so it can compare the
    // first with the last.
    ASSERT_TRUE(probeVideo(folder / "capture0000.avi", probe, error, 5)) << error;
    EXPECT_EQ(probe.container, "avi");
    EXPECT_EQ(probe.videoCodec, "ffv1");
    EXPECT_EQ(probe.videoFrames, 5u);
    EXPECT_EQ(probe.width, 160u);
    EXPECT_EQ(probe.height, 90u);
    // One output frame of sound for each frame: 48000 / 40 frames, in the mixer's channels.
    EXPECT_EQ(probe.audioCodec, "pcm_s16le");
    EXPECT_EQ(probe.audioChannels, 2u);
    // 5 x 1200 = 6000 exactly: the sound ends with the fifth picture, and nothing is padded on at
    // close.
    EXPECT_EQ(probe.audioSamples, 5u * 1200);
    ASSERT_EQ(probe.pictures.size(), 5u);
    EXPECT_FALSE(probe.pictures[0] == probe.pictures[4]);
}

TEST(CaptureSystem, ANewCaptureTakesTheFirstFreeNumber)
{
    TestTempFolder folder;
    // The taken numbers hold placeholder text, so the check below also shows that those files are
    // left untouched.
    folder.write("capture0000.avi", "taken");
    folder.write("capture0001.avi", "taken");
    CaptureStage stage;
    ASSERT_TRUE(stage.make(64, 36, folder.path()));
    settle(*stage.capture, CAPTURE_AVI, 1);
    ASSERT_TRUE(stage.capture->startCapture());
    ASSERT_TRUE(stage.runCapture(0.01));
    EXPECT_TRUE(std::filesystem::exists(folder / "capture0002.avi"));
    EXPECT_EQ(folder.read("capture0000.avi"), "taken");
    // mOutputFile names the file that the capture chose.
    EXPECT_EQ(std::string(stage.capture->mOutputFile.c_str()), folder / "capture0002.avi");
}

// Free bytes that fakeDiskSpace reports; the test lowers this value part-way through a capture to
// stand for a full disk.
u64 gFreeBytes = 0;
bool fakeDiskSpace(const std::string&, u64& bytes)
{
    bytes = gFreeBytes;
    return true;
}

TEST(CaptureSystem, AFullDiskStopsTheCaptureAndKeepsAPlayableFile)
{
    TestTempFolder folder;
    CaptureStage stage;
    ASSERT_TRUE(stage.make(64, 36, folder.path()));
    settle(*stage.capture, CAPTURE_AVI, 10);
    stage.capture->mAntiAliasing = stage.capture->mMotionBlur = 1;
    // One TiB free at the start, so the first frames are written.
    gFreeBytes = u64(1) << 40;
    // The probe is set on the class, not on this stage. It is cleared again below so that later
    // tests in the process see the real disk.
    sCapture::setDiskSpaceProbe(fakeDiskSpace);
    ASSERT_TRUE(stage.capture->startCapture());
    // Runs until three frames are written; the capturing check ends the loop if the capture stops
    // early.
    while (stage.capture->framesWritten() < 3 && stage.capture->capturing())
        stage.frame(0.01);
    gFreeBytes = sCapture::kDiskReserve; // nothing left for a frame beyond the reserve
    ASSERT_TRUE(stage.runCapture(0.01));
    sCapture::setDiskSpaceProbe(nullptr);
    // The file keeps the three frames written before the disk filled, and probing shows that they
    // decode.
    EXPECT_EQ(stage.capture->framesWritten(), 3u);
    EXPECT_NE(stage.capture->lastMessage().find("disk is nearly full"), std::string::npos)
        << stage.capture->lastMessage();
    VideoProbe probe;
    std::string error;
    ASSERT_TRUE(probeVideo(folder / "capture0000.avi", probe, error)) << error;
    EXPECT_EQ(probe.videoFrames, 3u);
    // The engine runs on as before.
    EXPECT_FALSE(stage.main.frameWait());
    // Still paused, as make left it before the capture began.
    EXPECT_TRUE(stage.main.mPause);
}

TEST(CaptureSystem, TheEngineIsGivenBackAsItWas)
{
    TestTempFolder folder;
    CaptureStage stage;
    ASSERT_TRUE(stage.make(64, 36, folder.path()));
    sShader& shaders = *sShader::sInstance;
    ASSERT_GT(shaders.samplerStateCount(), 1u);
    // A non-zero bias on sampler 1 shows that the capture puts back each sampler's own value
    // rather than zeroing them all.
    shaders.samplerState(1).setMipLodBias(0.5f);
    // The world is set running, so both the pause during the capture and its release afterwards
    // can be seen.
    stage.main.mPause = false;
    stage.capture->mScaling = CAPTURE_TIMES4;
    stage.capture->mCaptureFrame = 1;
    ASSERT_TRUE(stage.capture->startCapture());
    // While capturing: a fixed step, the world standing still but for the first render of a
    // frame, and sharper textures for the enlarged picture.
    EXPECT_TRUE(stage.main.frameWait());
    EXPECT_TRUE(stage.main.mPause);
    EXPECT_EQ(shaders.samplerState(0).mipLodBias(), -2.0f);
    EXPECT_EQ(shaders.samplerState(1).mipLodBias(), -2.0f);
    ASSERT_TRUE(stage.runCapture(0.01));
    EXPECT_FALSE(stage.main.frameWait());
    EXPECT_FALSE(stage.main.mPause);
    // Sampler 0 is back to 0 and sampler 1 back to 0.5: restored to what they were, not reset.
    EXPECT_EQ(shaders.samplerState(0).mipLodBias(), 0.0f);
    EXPECT_EQ(shaders.samplerState(1).mipLodBias(), 0.5f);
    EXPECT_EQ(stage.cameras->viewBlur(), 0.0f);
    EXPECT_EQ(shaders.mJointBlend, 0.0f);
    EXPECT_EQ(stage.capture->framesWritten(), 1u);
}

TEST(CaptureSystem, WhatCannotBeCapturedIsRefusedAndChangesNothing)
{
    TestTempFolder folder;
    CaptureStage stage;
    ASSERT_TRUE(stage.make(64, 36, folder.path()));
    // Each case holds one value the test expects to be refused, together with the field name that
    // the refusal message must contain.
    struct Case {
        u32 format, target, scaling;
        const char* why;
    } cases[] = {
        {9, CAPTURE_TARGET_FRAME, CAPTURE_HALF, "mFormat"},
        {CAPTURE_AVI, 7, CAPTURE_HALF, "mTarget 7"},
        {CAPTURE_AVI, CAPTURE_TARGET_FRAME, 7, "mScaling"},
    };
    // One stage serves every case, so each later case also checks that the earlier refusal left
    // nothing running.
    for (const Case& c : cases) {
        stage.capture->mFormat = c.format;
        stage.capture->mTarget = c.target;
        stage.capture->mScaling = c.scaling;
        // A temporary file is asked for, yet the folder must stay empty: a refused start creates
        // nothing.
        stage.capture->mUseTempFile = true;
        EXPECT_FALSE(stage.capture->startCapture());
        EXPECT_NE(stage.capture->lastMessage().find(c.why), std::string::npos) << stage.capture->lastMessage();
        EXPECT_FALSE(stage.capture->capturing());
        EXPECT_FALSE(stage.main.frameWait());
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(CaptureSystem, StoppingEarlyKeepsTheFramesWritten)
{
    TestTempFolder folder;
    CaptureStage stage;
    ASSERT_TRUE(stage.make(64, 36, folder.path()));
    // WebM for 100 frames, to be stopped after only two.
    settle(*stage.capture, CAPTURE_WEBM, 100);
    ASSERT_TRUE(stage.capture->startCapture());
    while (stage.capture->framesWritten() < 2)
        stage.frame(0.01);
    // Stopping part-way must still leave a file that decodes, holding only the frames already
    // written.
    stage.capture->stopCapture();
    VideoProbe probe;
    std::string error;
    ASSERT_TRUE(probeVideo(folder / "capture0000.webm", probe, error)) << error;
    EXPECT_EQ(probe.videoFrames, 2u);
    EXPECT_EQ(probe.videoCodec, "vp9");
}

// Captures one BMP frame from a fresh stage of the given size and scaling; gives an empty image
// when no render system can be made.
GoldenImage captureOnce(u32 width, u32 height, u32 scaling, const TestTempFolder& folder)
{
    CaptureStage stage;
    if (!stage.make(width, height, folder.path()))
        return {};
    stage.capture->mFormat = CAPTURE_BMP;
    stage.capture->mScaling = scaling;
    stage.capture->mCaptureFrame = 1;
    EXPECT_TRUE(stage.capture->startCapture());
    EXPECT_TRUE(stage.runCapture(0.01));
    return readBmp(folder / "capture0000-00000.bmp");
}

TEST(CaptureSystem, FourSubPixelRendersMakeThePictureOfTwiceTheSize)
{
    // A capture twice as large as the screen, made of a 2 x 2 grid of shifted renders, against
    // the same scene drawn at that size: every sample must land where its pixel lies.
    TestTempFolder small, large;
    const GoldenImage enlarged = captureOnce(160, 90, CAPTURE_TIMES2, small);
    const GoldenImage direct = captureOnce(320, 180, CAPTURE_SAME, large);
    ASSERT_EQ(enlarged.width, 320u);
    ASSERT_EQ(enlarged.height, 180u);
    ASSERT_EQ(direct.width, 320u);
    // Texture filtering differs a little along the checker's edges; a sample in the wrong place
    // would move every edge.
    GoldenImage differences;
    // Pixels outside the tolerance of 12 are counted. Fewer than 1% of 320 x 180 may differ, that
    // is under 576 pixels.
    const GoldenDifference difference = goldenCompare(direct, enlarged, 12, &differences);
    EXPECT_TRUE(difference.sameSize);
    EXPECT_LT(difference.differing, direct.width * direct.height / 100) << "pixels that differ";
    // The enlarged picture is also checked against a stored reference image within the given
    // tolerance.
    EXPECT_GOLDEN("capture_times2", enlarged, GoldenTolerance{3, 20});
}

} // namespace
