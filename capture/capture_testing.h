#pragma once
// For the capture tests: the engine around a capture on llvmpipe. The main system runs on a fake
// clock; the lit surface of the picture tests stands in front of a free camera that slides to
// the right as the world moves, so every world step shows a different picture. Frames run in the
// order the main object runs them, each followed by `work` seconds of the fake clock: the time
// the frame took on this imagined machine.
#include <memory>

#include "capture/capture_system.h"
#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/built_shaders_testing.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/gl/lit_surface_testing.h"
#include "scene/unit_system.h"
#include "sound/sound_system.h"

class tCameraSlide : public cUnit {
    RK_CLASS(tCameraSlide)

public:
    void move() override;
    uFreeCamera* mpCamera = nullptr;
    f32 mStep = 0.04f; // world units a frame
};

struct CaptureStage {
    FakeFrameClock clock;
    sMain main{&clock};
    BuiltShaders built;
    sRender* render = nullptr;
    std::unique_ptr<sUnit> units;
    std::unique_ptr<sCamera> cameras;
    std::unique_ptr<sSoundN> sound;
    std::unique_ptr<sCapture> capture;
    LitSurface surface;
    uFreeCamera* camera = nullptr;

    // A render system of `width` x `height` past its start-up preparation, the scene, a capture
    // system writing to `folder`; with `withSound`, a sound system without device or threads.
    // The world stands still (paused) after its first move until a capture moves it. False (with a test failure)
    // without an OpenGL device.
    bool make(u32 width, u32 height, const std::string& folder, bool withSound = false);
    ~CaptureStage();
    void frame(f64 work);
    // Frames until the capture ends (at most `limit`); false when it did not.
    bool runCapture(f64 work, u32 limit = 1000);
};
