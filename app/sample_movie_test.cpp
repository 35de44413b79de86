// The movie sample area on llvmpipe with the shipped clip: it opens the clip, plays it by itself
// and the pictures fill the screen through the image plane.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/sample_areas.h"
#include "capture/movie_unit.h"
#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/built_shaders_testing.h"
#include "render/camera_system.h"
#include "render/gl/gl_render_system_testing.h"
#include "scene/area_system.h"
#include "scene/unit_system.h"

namespace {

struct MovieStage {
    FakeFrameClock clock;
    std::unique_ptr<sMain> main;
    BuiltShaders built;
    sRender* render = nullptr;
    std::unique_ptr<sUnit> units;
    std::unique_ptr<sCamera> cameras;
    std::unique_ptr<sArea> areas;

    bool start()
    {
        main = std::make_unique<sMain>(&clock);
        main->mJobThreadNum = 1;
        main->mFps = 30.0f;
        main->frameStep();
        built.make();
        render = glrender::makeStartedRenderSystem(320, 180);
        if (!render)
            return false;
        units = std::make_unique<sUnit>();
        cameras = std::make_unique<sCamera>();
        areas = std::make_unique<sArea>();
        return true;
    }
    ~MovieStage()
    {
        if (areas)
            areas->cleanup();
        areas.reset();
        units.reset();
        cameras.reset();
        delete render;
        if (built.resources)
            built.resources->stopLoader();
        built.reset();
    }
    uMovie* movie() const
    {
        auto* area = rkCast<aSampleMovie>(areas->currentArea());
        return area ? static_cast<uMovie*>(area->movieUnit()) : nullptr;
    }
    void frame()
    {
        // The decoder catches up first, so what each frame shows does not depend on the machine.
        if (uMovie* m = movie(); m && m->player())
            for (int wait = 0; wait < 5000 && !m->player()->caughtUp(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock.advanceSeconds(1.0 / 30.0);
        main->frameStep();
        render->beginFrame();
        areas->move();
        units->move();
        units->move2();
        cameras->move();
        render->move();
        render->endFrame();
    }
};

TEST(SampleMovie, TheAreaPlaysTheShippedClipOverTheScreen)
{
    MovieStage s;
    ASSERT_TRUE(s.start());
    s.areas->requestJump(&aSampleMovie::sClassInfo);
    for (int i = 0; i < 3000 && !(s.movie() && s.movie()->mStatus == uMovie::PLAYING); ++i) {
        s.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(s.movie(), nullptr) << "the area made no movie unit";
    ASSERT_EQ(s.movie()->mStatus, u32(uMovie::PLAYING));
    EXPECT_EQ(s.movie()->mVideoWidth, 320u);
    while (s.movie()->mDrawFrame == ~0u || s.movie()->mDrawFrame < 15)
        s.frame();
    const u32 shown = s.movie()->mDrawFrame;
    EXPECT_EQ(shown, 15u) << "one picture a frame at the clip's own rate";
    s.movie()->pause(); // the picture stays up while the device catches up
    for (int i = 0; i < 3; ++i)
        s.frame();
    const GoldenImage image = glrender::presentedImage(*s.render);
    ASSERT_EQ(image.width, 320u);
    auto brightness = [&](u32 x, u32 y) {
        const u8* p = &image.rgba[(size_t(y) * image.width + x) * 4];
        return p[0] + p[1] + p[2];
    };
    // The picture's number along its top, bit 0 on the left, and the white marker in the lower
    // right corner that every fifteenth picture carries.
    u32 number = 0;
    for (u32 cell = 0; cell < 12; ++cell)
        if (brightness((2 * cell + 1) * image.width / 24, 4) > 3 * 128)
            number |= 1u << cell;
    EXPECT_EQ(number, shown);
    EXPECT_GT(brightness(300, 160), 3 * 200);
    EXPECT_GOLDEN("sample_movie", image, GoldenTolerance{6, 200});
}

} // namespace
