/*
 * Sets up a lit scene for a model picture test and lets the caller place units in it. It then runs
 * the frames and returns the image presented after the last one. Fresh unit, camera and light
 * systems are made on each call. The key, fill and ambient lights and then the caller's units are
 * added before the camera. Each frame calls the optional hook first, then moves units, cameras and
 * the renderer between beginFrame and endFrame.
 */
#include "model/model_picture_testing.h"

#include "model/hemisphere_light.h"
#include "model/infinite_light.h"
#include "model/light_testing.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/gl/gl_render_system_testing.h"
#include "scene/unit_system.h"

GoldenImage modelPicture(LitSurfaceStage& stage, const ModelPictureView& view, const std::function<void(sUnit&)>& place)
{
    auto* units = new sUnit();
    auto* cameras = new sCamera();
    auto* lights = new sLight();
    auto* key = addLight<uInfiniteLight>(*units, {1.0f, 0.94f, 0.85f}, 1.1f);
    key->mDir = {0.45f, 0.55f, 0.7f};
    auto* fill = addLight<uInfiniteLight>(*units, {0.45f, 0.55f, 0.8f}, 0.45f);
    fill->mDir = {-0.8f, 0.2f, 0.3f};
    auto* ambient = addLight<uHemiSphereLight>(*units, {0.32f, 0.34f, 0.4f}, 0.8f);
    ambient->mRevColor = {0.16f, 0.12f, 0.1f, 1};
    place(*units);

    auto* camera = new uFreeCamera();
    camera->mCameraPos = view.eye;
    camera->mTargetPos = view.target;
    camera->mFov = view.fov;
    camera->mAspect = 4.0f / 3.0f;
    EXPECT_TRUE(units->addUnit(camera, 1));
    sCamera::Viewport& viewport = cameras->viewport(0);
    viewport.mActive = true;
    viewport.mClearColor = 0xFF2A2E36;
    viewport.setCamera(camera);

    sRender* render = stage.render;
    // Every frame moves every unit, so motion state advances frame by frame; only the final
    // frame's picture is read.
    for (u32 i = 0; i < view.frames; ++i) {
        if (view.beforeFrame)
            view.beforeFrame(i);
        render->beginFrame();
        units->move();
        cameras->move();
        render->move();
        render->endFrame();
    }
    const GoldenImage image = glrender::presentedImage(*render);
    // The systems are deleted only after the image is read.
    delete units;
    delete lights;
    delete cameras;
    return image;
}
