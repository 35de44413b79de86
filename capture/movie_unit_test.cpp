// Movie playback on a fake clock: clips made by the builder's movie writer (numbered pictures, a
// 1 kHz burst under every marked one), played by uMovie into null-device textures while the sound
// system renders only when told. Before every frame the test lets the player thread catch up, so
// what each frame shows does not depend on the machine.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "capture/movie_resource.h"
#include "capture/movie_unit.h"
#include "foundation/memory_stream.h"
#include "render/null/null_device.h"
#include "render/textures/texture_host.h"
#include "sound/sound_testing.h"
#include "tools/movie_writer.h"

namespace {

constexpr f64 kFrameMs = 1000.0 / 30.0; // the unit's frame without a main system: 30 a second
constexpr u32 kNoPicture = ~0u;

class MovieTest : public soundtest::SoundFixture {
protected:
    void SetUp() override
    {
        RdPresentParams params;
        params.backBufferWidth = params.backBufferHeight = 64;
        RdDevice* created = nullptr;
        ASSERT_EQ(driver.createDevice(params, &created), RdResult::Ok);
        device.reset(static_cast<RdNullDevice*>(created));
        host = std::make_unique<FixedTextureHost>(device.get());
        TextureHost::install(host.get());
        make(2, f32(kFrameMs));
    }
    void TearDown() override
    {
        unit.reset(); // the player goes before the sound system and the textures before the host
        clip.reset();
        SoundFixture::TearDown();
        TextureHost::install(nullptr);
        host.reset();
        device.reset();
    }

    // A clip of the builder's pattern, opened by a new unit; false (with a failure) when it
    // does not become ready.
    bool open(const MovieSource& source)
    {
        std::string error;
        if (!buildMovie(source, bytes, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        clip = std::make_unique<rMovie>();
        RkMemoryStream stream(bytes.data(), bytes.size());
        if (!clip->load(stream)) {
            ADD_FAILURE() << clip->lastError();
            return false;
        }
        unit = std::make_unique<uMovie>();
        unit->init();
        unit->setMovie(clip.get());
        return waitFor([&] {
            unit->move();
            return unit->mStatus == uMovie::READY || unit->mStatus == uMovie::SHUT_DOWN;
        }) && unit->mStatus == uMovie::READY;
    }

    template <class Done> static bool waitFor(Done done)
    {
        for (int i = 0; i < 5000; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "timed out";
        return false;
    }

    MoviePlayer* player() { return unit->player(); }

    // One frame: the player catches up, the unit moves `step` frames on, the sound renders a
    // frame's time. Returns the number of the picture up, or kNoPicture.
    u32 frame(f32 step = 1.0f)
    {
        if (unit->player())
            waitFor([&] { return unit->player()->caughtUp(); });
        unit->mDeltaTime = step;
        unit->move();
        SoundFixture::frame();
        return pictureUp();
    }

    // The number along the top of the picture in the current texture set.
    u32 pictureUp()
    {
        if (!unit->pictureReady() || unit->mStatus != uMovie::PLAYING)
            return kNoPicture;
        RdTexture* luma = unit->texture(unit->currentSet(), 0);
        RdLockedRect locked;
        if (!luma || luma->lockRect(0, &locked, RD_LOCK_READ_ONLY) != RdResult::Ok)
            return kNoPicture;
        const u32 w = luma->width(), row = movieCodeHeight(luma->height()) / 2;
        u32 number = 0;
        for (u32 cell = 0; cell < kMovieCodeCells; ++cell) {
            const u32 x = (2 * cell + 1) * w / (2 * kMovieCodeCells);
            if (static_cast<const u8*>(locked.bits)[size_t(row) * u32(locked.pitch) + x] > 128)
                number |= 1u << cell;
        }
        luma->unlock(0);
        return number;
    }

    // Sample frames (of the captured output) where a burst louder than the hum starts.
    std::vector<u64> burstStarts() const
    {
        std::vector<u64> starts;
        const s16 loud = s16(0.35 * 32767);
        u64 lastLoud = 0;
        bool any = false;
        for (u64 i = 0; i < captured.size() / 2; ++i)
            if (std::abs(captured[i * 2]) > loud) {
                if (!any || i - lastLoud > 4800)
                    starts.push_back(i);
                lastLoud = i;
                any = true;
            }
        return starts;
    }

    RdNullDriver driver;
    std::unique_ptr<RdNullDevice> device;
    std::unique_ptr<FixedTextureHost> host;
    std::vector<u8> bytes;
    std::unique_ptr<rMovie> clip;
    std::unique_ptr<uMovie> unit;
};

MovieSource pattern(const char* codec, u32 width, u32 height)
{
    MovieSource source;
    source.codec = codec;
    source.width = width;
    source.height = height;
    source.fps = 30;
    source.frames = 30;
    source.marker = 10;
    return source;
}

TEST_F(MovieTest, PlaysEveryPictureInOrderWithItsSoundInStep)
{
    struct Case {
        const char* codec;
        u32 width, height;
    } cases[] = {{"ffv1", 33, 21}, {"h264", 160, 96}, {"vp9", 160, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        captured.clear();
        mBlocksOwed = 0.0;
        ASSERT_TRUE(open(pattern(c.codec, c.width, c.height)));
        EXPECT_EQ(unit->mVideoWidth, c.width);
        EXPECT_EQ(unit->mVideoHeight, c.height);
        EXPECT_EQ(unit->mAudioChannels, 2u);
        EXPECT_EQ(unit->mAudioSampleRate, 48000u);
        // Odd pictures have chroma planes of half the size rounded up.
        ASSERT_NE(unit->texture(0, 1), nullptr);
        EXPECT_EQ(unit->texture(0, 1)->width(), (unit->mVideoWidth + 1) / 2);
        EXPECT_EQ(unit->texture(0, 1)->height(), (unit->mVideoHeight + 1) / 2);
        // Sixteen pictures ahead, and the thread waits for the unit.
        EXPECT_EQ(player()->picturesAhead(), MoviePlayer::kSlots);

        unit->play();
        std::vector<u32> shown;
        for (u32 f = 0; f < 40 && unit->mStatus == uMovie::PLAYING; ++f)
            shown.push_back(frame());
        ASSERT_GE(shown.size(), 30u);
        for (u32 n = 0; n < 30; ++n)
            EXPECT_EQ(shown[n], n) << "frame " << n;
        EXPECT_EQ(unit->mDrawFrame, 29u);

        // Each marked picture (0, 10, 20) and its burst start within one frame of each other.
        const std::vector<u64> bursts = burstStarts();
        ASSERT_EQ(bursts.size(), 3u);
        for (u32 m = 0; m < 3; ++m) {
            const f64 soundMs = f64(bursts[m]) * 1000.0 / 48000.0, pictureMs = f64(m * 10) * kFrameMs;
            EXPECT_LE(std::fabs(soundMs - pictureMs), kFrameMs) << "marker " << m;
        }
        waitFor([&] {
            unit->move();
            return unit->mStatus == uMovie::STOPPED;
        });
        unit.reset();
    }
}

TEST_F(MovieTest, PauseStopAndReplayKeepThePicturesInStep)
{
    MovieSource source = pattern("ffv1", 48, 32);
    source.sound = false;
    ASSERT_TRUE(open(source));
    unit->play();
    for (u32 n = 0; n < 5; ++n)
        ASSERT_EQ(frame(), n);
    // Two seconds of pause: no picture is skipped when it resumes.
    unit->pause();
    for (u32 n = 0; n < 60; ++n)
        frame();
    EXPECT_EQ(unit->mStatus, uMovie::PAUSED);
    EXPECT_EQ(player()->state(), MoviePlayer::PAUSED);
    unit->play();
    EXPECT_EQ(frame(), 5u);
    // A late frame skips to the picture that is due.
    EXPECT_EQ(frame(3.0f), 6u);
    EXPECT_EQ(frame(), 9u);
    // Stop rewinds; Play starts again from the first picture.
    unit->stop();
    ASSERT_TRUE(waitFor([&] {
        unit->move();
        return unit->mStatus == uMovie::STOPPED;
    }));
    unit->play();
    EXPECT_EQ(frame(), 0u);
    // One picture a frame whatever the time says.
    unit->mPresentationMode = 1;
    EXPECT_EQ(frame(0.01f), 1u);
    EXPECT_EQ(frame(0.01f), 2u);
    unit->shutDown();
    EXPECT_EQ(unit->mStatus, uMovie::SHUT_DOWN);
    EXPECT_EQ(unit->playerStatus(), 0u);
}

TEST_F(MovieTest, AClipFFmpegCannotReadShutsTheUnitDown)
{
    bytes.assign(4096, 0x5a);
    clip = std::make_unique<rMovie>();
    RkMemoryStream stream(bytes.data(), bytes.size());
    ASSERT_TRUE(clip->load(stream));
    unit = std::make_unique<uMovie>();
    unit->setMovie(clip.get());
    ASSERT_TRUE(waitFor([&] {
        unit->move();
        return unit->mStatus == uMovie::SHUT_DOWN;
    }));
    EXPECT_FALSE(unit->pictureReady());
}

TEST_F(MovieTest, ClosingAtOnceLeavesNothingRunning)
{
    MovieSource source = pattern("ffv1", 320, 180);
    std::string error;
    ASSERT_TRUE(buildMovie(source, bytes, error)) << error;
    clip = std::make_unique<rMovie>();
    RkMemoryStream stream(bytes.data(), bytes.size());
    ASSERT_TRUE(clip->load(stream));
    for (int n = 0; n < 20; ++n) {
        MoviePlayer player(clip.get(), false, true);
        player.close();
        EXPECT_EQ(player.state(), MoviePlayer::CLOSED);
    }
}

} // namespace
