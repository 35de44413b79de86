// A movie drawn on llvmpipe: the unit decodes a lossless clip, uploads its planes and draws them
// through its technique into a render target, which must then hold the builder's own picture.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture/capture_testing.h"
#include "capture/movie_resource.h"
#include "capture/movie_unit.h"
#include "foundation/memory_stream.h"
#include "foundation/temp_folder_testing.h"
#include "render/golden_image_testing.h"
#include "render/render_system.h"
#include "render/textures/render_target_texture.h"
#include "tools/movie_writer.h"

namespace {

// The target's texels as RGBA, top row first.
GoldenImage readTarget(sRender& render, RdTexture* texture)
{
    struct Ask {
        RdTexture* texture;
        GoldenImage image;
    } ask{texture, {}};
    render.runOnDevice(
        [](RdDevice& device, void* arg) {
            auto* a = static_cast<Ask*>(arg);
            RdSurface* target = a->texture->surface(0);
            RdTexture* copy = nullptr;
            if (device.createTexture(target->width(), target->height(), 1, 0, target->format(), RdPool::SystemMemory,
                                     &copy) != RdResult::Ok)
                return;
            if (device.getRenderTargetData(target, copy->surface(0)) == RdResult::Ok) {
                a->image.width = target->width();
                a->image.height = target->height();
                const u8* bits = copy->levelContents(0);
                const u32 pitch = copy->levelLayout(0).rowPitch;
                for (u32 y = 0; y < a->image.height; ++y)
                    for (u32 x = 0; x < a->image.width; ++x) {
                        const u8* bgra = bits + size_t(y) * pitch + x * 4;
                        a->image.rgba.insert(a->image.rgba.end(), {bgra[2], bgra[1], bgra[0], 255});
                    }
            }
            copy->release();
        },
        &ask);
    return ask.image;
}

GoldenImage expectedPicture(const MovieSource& source, u32 frame)
{
    std::vector<u8> bgra;
    drawMoviePicture(source, frame, bgra);
    GoldenImage image{source.width, source.height, {}};
    for (size_t i = 0; i + 3 < bgra.size(); i += 4)
        image.rgba.insert(image.rgba.end(), {bgra[i + 2], bgra[i + 1], bgra[i], 255});
    return image;
}

TEST(MovieOnScreen, TheDecodedPictureReachesTheTargetInItsOwnColours)
{
    TestTempFolder folder;
    CaptureStage stage;
    ASSERT_TRUE(stage.make(160, 90, folder.path()));
    stage.main.mPause = false;

    MovieSource source;
    source.codec = "ffv1";
    source.width = 160;
    source.height = 90;
    source.frames = 10;
    source.sound = false;
    source.marker = 0;
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(buildMovie(source, bytes, error)) << error;
    auto* clip = new rMovie();
    RkMemoryStream stream(bytes.data(), bytes.size());
    ASSERT_TRUE(clip->load(stream)) << clip->lastError();

    auto* target = new rRenderTargetTexture();
    rRenderTargetTexture::Desc desc;
    desc.width = source.width;
    desc.height = source.height;
    ASSERT_TRUE(target->make(desc)) << target->lastError();

    auto* movie = new uMovie();
    movie->mPresentationMode = 1; // one picture a frame, whatever the machine
    movie->setMovie(clip);
    movie->setRenderTarget(target);
    ASSERT_TRUE(stage.units->addUnit(movie, 3));
    // The unit holds both from here; the stage's units go before its device.
    stage.built.resources->release(clip);
    stage.built.resources->release(target);
    for (int i = 0; i < 5000 && movie->mStatus != uMovie::READY && movie->mStatus != uMovie::SHUT_DOWN; ++i) {
        stage.frame(0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(movie->mStatus, u32(uMovie::READY));
    movie->play();
    // Three pictures in; the device draws a frame behind, so one more frame puts the third up.
    for (int i = 0; i < 4; ++i) {
        for (int wait = 0; wait < 5000 && !movie->player()->caughtUp(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stage.frame(0.02);
    }
    const u32 shown = movie->mDrawFrame;
    stage.frame(0.02);
    stage.frame(0.02);
    const GoldenImage drawn = readTarget(*stage.render, target->deviceTexture());
    ASSERT_EQ(drawn.width, source.width);

    // Chroma at half resolution softens colour edges; a wrong matrix, range or plane would move
    // every pixel far beyond this.
    GoldenImage differences;
    bool matched = false;
    for (u32 frame = shown > 0 ? shown - 1 : 0; frame <= shown + 2 && !matched; ++frame) {
        const GoldenDifference difference = goldenCompare(expectedPicture(source, frame), drawn, 24, &differences);
        matched = difference.sameSize && difference.differing < drawn.width * drawn.height / 50;
    }
    EXPECT_TRUE(matched) << "picture " << shown << " is not in the target";
    EXPECT_GOLDEN("movie_on_target", drawn, GoldenTolerance{4, 40});

}

} // namespace
