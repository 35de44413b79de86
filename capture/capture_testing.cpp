/*
 * Builds and drives the engine for the capture tests. make starts the render system, the scene,
 * optional sound and the capture, then runs three frames. frame runs one engine step in a fixed
 * order and then moves the fake clock on. runCapture repeats frame while the capture lasts. The
 * destructor tears things down in a set order, with the capture first and the render system last.
 */
#include "capture/capture_testing.h"

#include "render/gl/gl_render_system_testing.h"

RK_REGISTER_CLASS(tCameraSlide, cUnit)

void tCameraSlide::move()
{
    // The slide is mStep for each unit of mDeltaTime, so a frame with a larger time step moves the
    // camera further.
    if (mpCamera)
        mpCamera->mCameraPos.x += mStep * mDeltaTime;
}

bool CaptureStage::make(u32 width, u32 height, const std::string& folder, bool withSound)
{
    main.frameStep();
    built.make();
    render = glrender::makeStartedRenderSystem(width, height);
    if (!render)
        return false;
    surface.make(*render);
    units = std::make_unique<sUnit>();
    cameras = std::make_unique<sCamera>();
    if (withSound) {
        sSoundN::Options options;
        options.clock = &clock;
        options.output = sSoundN::Output::None;
        options.manualPacing = true;
        options.threads = false;
        sound = std::make_unique<sSoundN>(options);
    }
    capture = std::make_unique<sCapture>();
    capture->mFilePath = folder.c_str();

    tLitQuad* quad = surface.quad();
    quad->mLights = true;
    units->addUnit(quad, 2);
    camera = new uFreeCamera();
    camera->mCameraPos = {-0.6f, 0.2f, 3.0f};
    camera->mTargetPos = {0, 0, 0};
    units->addUnit(camera, 1);
    auto* slide = new tCameraSlide();
    slide->mpCamera = camera;
    units->addUnit(slide, 0);
    sCamera::Viewport& view = cameras->viewport(0);
    view.mActive = true;
    view.mClearColor = 0xFF304050;
    view.setCamera(camera);
    // Every unit's first move, then the world stands still while the picture reaches the screen.
    frame(0.02);
    main.mPause = true;
    for (int i = 0; i < 2; ++i)
        frame(0.02);
    return true;
}

CaptureStage::~CaptureStage()
{
    capture.reset();
    units.reset(); // the units go before their textures and the device
    cameras.reset();
    sound.reset();
    surface.release(built);
    built.reset();
    delete render;
}

void CaptureStage::frame(f64 work)
{
    main.frameStep();
    render->beginFrame();
    units->move();
    units->move2();
    cameras->move();
    if (sound)
        sound->move();
    render->move();
    render->endFrame();
    // The capture moves last, after the render system has ended the frame.
    capture->move();
    // The clock advances after the frame, so `work` is the time that the next frameStep finds has
    // passed.
    clock.advanceSeconds(work);
}

bool CaptureStage::runCapture(f64 work, u32 limit)
{
    for (u32 i = 0; i < limit && capture->capturing(); ++i)
        frame(work);
    return !capture->capturing();
}
