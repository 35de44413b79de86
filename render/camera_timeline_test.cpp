// A timeline drives a free camera and binds it to a viewport through the published members, the
// way the demo's timeline does, and the demo finds that camera by its track.
#include <gtest/gtest.h>

#include "render/camera_system.h"
#include "render/free_camera.h"
#include "scene/scheduler_testing.h"
#include "scene/scheduler_unit.h"

namespace {

struct CameraTimeline : TimelineFixture {};

TEST_F(CameraTimeline, ATimelineMovesTheFreeCameraAndPutsItInAViewport)
{
    SchedulerSource source;
    source.mLength = 100;
    SchedulerSourceTrack* unit = source.addTrack("unit", "FreeCamera");
    unit->mClass = "uFreeCamera";
    unit->mLine = 1;
    SchedulerSourceTrack* position = source.addTrack("float4", "mCameraPos");
    position->mOwner = "FreeCamera";
    position->mType = "vector3";
    position->addKey(0, "linear", "0 1 10");
    position->addKey(10, "step", "10 1 10");
    source.addTrack("object", "Cameras")->mClass = "sCamera";
    SchedulerSourceTrack* view = source.addTrack("subobject", "mViewport");
    view->mLabel = "View0";
    view->mOwner = "Cameras";
    view->mType = "class";
    view->mIndex = 0;
    SchedulerSourceTrack* active = source.addTrack("bool", "mActive");
    active->mOwner = "View0";
    active->addKey(0, "step", "true");
    SchedulerSourceTrack* bind = source.addTrack("trackref", "mpCamera");
    bind->mOwner = "View0";
    bind->addKey(0, "step", "FreeCamera");
    rScheduler* timeline = install(source);
    ASSERT_NE(timeline, nullptr);

    auto* player = new uScheduler();
    ASSERT_TRUE(units.addUnit(player, 0));
    player->setScheduler(timeline);
    resources.release(timeline);
    player->mPause = false;
    for (int i = 0; i < 6; ++i)
        frame();

    EXPECT_EQ(player->findFreeCameraTrack(), 0);
    auto* camera = rkCast<uFreeCamera>(player->unitAt(0));
    ASSERT_NE(camera, nullptr);
    const sCamera::Viewport& viewport = main->mpCamera->viewport(0);
    EXPECT_TRUE(viewport.mActive);
    EXPECT_EQ(viewport.camera(), camera);
    EXPECT_GT(camera->mCameraPos.x, 0.0f);
    EXPECT_LT(camera->mCameraPos.x, 10.0f);
    // The viewport's matrices follow the camera the frame after it moved.
    const RkVec3 eye = rkTransformPoint(camera->mCameraPos, viewport.view());
    EXPECT_NEAR(eye.x, 0.0f, 0.2f);
    EXPECT_LT(eye.z, 0.5f);
    player->kill();
}

} // namespace
