// The camera system's viewports: region layouts, the area no viewport covers, free cameras
// attached and steered, and viewports recorded as scenes of a frame on the null device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "foundation/math_view.h"
#include "render/built_shaders_testing.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/null/null_device.h"
#include "render/render_blank_area.h"
#include "render/render_system.h"
#include "render/textures/render_target_texture.h"
#include "render/trans_draw_context.h"
#include "scene/unit_system.h"

// A coordinate unit whose joint n is n units up from its own place.
class tCameraMount : public uCoord {
    RK_CLASS(tCameraMount)

public:
    // Copies the world matrix and raises its translation's y by n, with negative n counted as 0,
    // so joint 3 of a mount at (10, 0, 0) sits at (10, 3, 0). The matrix lives in a mutable
    // member, so the returned reference stays valid until the next call.
    const RkMatrix44& getJointMatrix(s32 n) const override
    {
        mJoint = worldMatrix();
        mJoint.m[3][1] += f32(std::max(n, 0));
        return mJoint;
    }

private:
    mutable RkMatrix44 mJoint;
};
RK_REGISTER_CLASS(tCameraMount, uCoord)

// Records, in every scene it is drawn in, the camera and view-projection the recorder holds.
class tCameraProbe : public cUnit {
    RK_CLASS(tCameraProbe)

public:
    // One entry for each time the probe draws: the scene from the draw context, plus the
    // recorder's viewport, camera and gLwViewProj value. The matrix stays all zeros when the
    // recorder holds no value for it.
    struct Seen {
        u32 scene;
        RdViewport viewport;
        TransCamera camera;
        f32 viewProjection[16];
    };
    // Shared by every probe and every test; the fixture clears it after setup, and tests clear it
    // again when they need to count from zero.
    static inline std::vector<Seen> sSeen;

    void draw(cDrawContext& context) override
    {
        cTrans& trans = transOf(context);
        Seen seen{context.mView, trans.viewport(), trans.camera(), {}};
        // The slot comes from the shader system by parameter name, so the probe reads exactly what
        // setupViewport stored for the scene.
        const s32 slot = sShader::sInstance->parameterSlot("gLwViewProj");
        const TransParamValue value = trans.parameter(u32(slot));
        if (value.data)
            std::copy_n(static_cast<const f32*>(value.data), 16, seen.viewProjection);
        sSeen.push_back(seen);
    }
};
RK_REGISTER_CLASS(tCameraProbe, cUnit)

namespace {

using Viewport = sCamera::Viewport;

TEST(CameraViewport, RegionLayoutsDivideTheBaseRectangle)
{
    // odd is 5 x 3 so that the halves cannot divide evenly. current is the region a free or
    // unknown mode has to keep.
    const RdRect screen{0, 0, 1280, 720}, odd{0, 0, 5, 3}, current{10, 20, 30, 40};
    struct Case {
        u32 mode;
        RdRect base, expected;
    };
    const Case cases[] = {
        {Viewport::LAYOUT_FULL, screen, screen},
        {Viewport::LAYOUT_FREE, screen, current},
        {Viewport::LAYOUT_UPPER, screen, {0, 0, 1280, 360}},
        {Viewport::LAYOUT_LOWER, screen, {0, 360, 1280, 720}},
        {Viewport::LAYOUT_LEFT, screen, {0, 0, 640, 720}},
        {Viewport::LAYOUT_RIGHT, screen, {640, 0, 1280, 720}},
        {Viewport::LAYOUT_UPPER_LEFT, screen, {0, 0, 640, 360}},
        {Viewport::LAYOUT_LOWER_LEFT, screen, {0, 360, 640, 720}},
        {Viewport::LAYOUT_UPPER_RIGHT, screen, {640, 0, 1280, 360}},
        {Viewport::LAYOUT_LOWER_RIGHT, screen, {640, 360, 1280, 720}},
        {10, screen, current}, // modes nobody defined leave the region as set
        {255, screen, current},
        {Viewport::LAYOUT_LOWER_RIGHT, odd, {2, 1, 5, 3}}, // halves round down
        {Viewport::LAYOUT_UPPER_LEFT, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RdRect r = Viewport::layoutRegion(c.mode, c.base, current);
        EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom),
                  std::make_tuple(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom))
            << "mode " << c.mode;
    }

    // A viewport that draws elsewhere has nothing to lay out without a render target.
    Viewport v;
    // With mAttr at 0 the viewport is not on the main screen, and with no render target its base
    // is empty, so even LAYOUT_FULL lays out nothing.
    v.mAttr = 0;
    v.mMode = Viewport::LAYOUT_FULL;
    v.layout(1280, 720);
    EXPECT_EQ(v.mRegion.right, 0);
    EXPECT_FALSE(v.drawable(1280, 720));
}

TEST(CameraViewport, TheBlankAreaIsWhatNoViewportCovers)
{
    // 100 x 50, so 5000 pixels in all.
    const RdRect area{0, 0, 100, 50};
    // Returns how many uncovered rectangles there are and their total area. It also checks that
    // each rectangle has area and overlaps no viewport.
    auto covered = [&](std::vector<RdRect> regions) {
        std::vector<RdRect> out;
        renderUncoveredRects(area, regions.data(), u32(regions.size()), out);
        s64 pixels = 0;
        for (const RdRect& r : out) {
            EXPECT_GT(r.width(), 0);
            EXPECT_GT(r.height(), 0);
            pixels += s64(r.width()) * r.height();
            for (const RdRect& v : regions) // never over a viewport
                EXPECT_TRUE(r.intersected(v).width() <= 0 || r.intersected(v).height() <= 0);
        }
        return std::make_pair(out.size(), pixels);
    };
    EXPECT_EQ(covered({}), std::make_pair(size_t(1), s64(5000)));
    EXPECT_EQ(covered({{0, 0, 50, 50}, {50, 0, 100, 50}}), std::make_pair(size_t(0), s64(0)));
    // The left half covers 2500 and the lower right quarter 1250, leaving the upper right 50 x 25
    // = 1250 as a single rectangle.
    EXPECT_EQ(covered({{0, 0, 50, 50}, {50, 25, 100, 50}}), std::make_pair(size_t(1), s64(1250)));
    // A 20 x 10 hole takes 200 off 5000, and the rest is split into four rectangles around it.
    EXPECT_EQ(covered({{40, 20, 60, 30}}), std::make_pair(size_t(4), s64(4800))); // a hole in the middle
    // A region larger than the area covers all of it.
    EXPECT_EQ(covered({{-10, -10, 200, 200}}), std::make_pair(size_t(0), s64(0)));
    // Both regions have no width or no height, so the full 5000 stays uncovered.
    EXPECT_EQ(covered({{10, 10, 10, 40}, {30, 30, 20, 20}}).second, s64(5000)); // empty regions cover nothing
    // Together the regions cover x 0 to 60, which is 3000, so 40 x 50 = 2000 is left; the overlap
    // is not counted twice.
    EXPECT_EQ(covered({{0, 0, 30, 50}, {20, 0, 60, 50}}).second, s64(2000));   // overlapping viewports
}

TEST(FreeCamera, AttachedCamerasFollowTheirUnitsJointsWhileTheyLive)
{
    auto* body = new tCameraMount;
    body->mPos = {10, 0, 0};
    body->updateLocalMatrix();
    body->updateWorldMatrix();
    auto* watched = new tCameraMount;
    watched->mPos = {0, 0, -20};
    watched->updateLocalMatrix();
    watched->updateWorldMatrix();
    uFreeCamera camera;
    camera.mCameraPos = {0, 0, 2};
    camera.mTargetPos = {0, 1, 0};
    camera.setParent(body);
    // Joint 3 of the body is at (10, 3, 0), and mCameraPos (0, 0, 2) is added to it. The target
    // (0, 1, 0) is likewise added to the watched unit's (0, 0, -20).
    camera.mParentNo = 3;
    camera.setTarget(watched);
    EXPECT_EQ(camera.eyePosition(), (RkVec3{10, 3, 2}));
    EXPECT_EQ(camera.targetPosition(), (RkVec3{0, 1, -20}));
    // A correct view matrix maps the eye onto the view-space origin.
    const RkVec3 eyeInView = rkTransformPoint(camera.eyePosition(), camera.viewMatrix());
    EXPECT_NEAR(rkLength(eyeInView), 0.0f, 1e-4f);

    // Killed or deleted, the units are no longer followed.
    body->kill();
    EXPECT_EQ(camera.eyePosition(), (RkVec3{0, 0, 2}));
    delete body;
    delete watched;
    EXPECT_EQ(camera.parent(), nullptr);
    EXPECT_EQ(camera.targetPosition(), (RkVec3{0, 1, 0}));
}

// The reader below hands out this input on every call, so each case sets the input by writing to
// it.
CameraControlInput gInput;
bool readTestInput(CameraControlInput& out)
{
    out = gInput;
    return true;
}

TEST(FreeCamera, TheUsersInputSteersItOnlyWhenAsked)
{
    uFreeCamera camera;
    camera.mCameraPos = {0, 0, 10};
    camera.mTargetPos = {0, 0, 0};
    camera.mControlSpeed = 0.5f;
    // The reader is removed at the end so that no later test picks up this input.
    rkSetCameraControlReader(readTestInput);
    gInput = {};
    gInput.moveForward = 1;
    gInput.moveRight = 1;
    gInput.speedScale = 2;
    // With mControlPad off, move ignores the reader entirely.
    camera.move(); // not under the user's control
    EXPECT_EQ(camera.mCameraPos, (RkVec3{0, 0, 10}));
    camera.mControlPad = true;
    camera.move();
    // Speed 0.5 times scale 2 moves one unit forward (-z) and one unit right (+x), and the target
    // moves by the same step.
    EXPECT_EQ(camera.mCameraPos, (RkVec3{1, 0, 9}));
    EXPECT_EQ(camera.mTargetPos, (RkVec3{1, 0, -1}));
    rkSetCameraControlReader(nullptr);

    struct Case {
        const char* what;
        CameraControlInput input;
        bool (*check)(const uFreeCamera& c);
    };
    // Builds a mouse drag of (x, y) with one of the three drag modes held.
    auto drag = [](s32 x, s32 y, bool orbit, bool look, bool pan) {
        CameraControlInput in;
        in.mouseX = x;
        in.mouseY = y;
        in.orbit = orbit;
        in.look = look;
        in.pan = pan;
        return in;
    };
    CameraControlInput wheel;
    wheel.wheel = 100;
    const Case cases[] = {
        {"looking right turns the target about the eye", drag(100, 0, false, true, false),
         [](const uFreeCamera& c) {
             return c.mCameraPos == RkVec3{0, 0, 10} && std::fabs(rkDistance(c.mTargetPos, c.mCameraPos) - 10) < 1e-4f &&
                    c.mTargetPos.x > 1;
         }},
        {"orbiting keeps the target and the distance", drag(0, 100, true, false, false),
         [](const uFreeCamera& c) {
             return c.mTargetPos == RkVec3{} && std::fabs(rkLength(c.mCameraPos) - 10) < 1e-4f && c.mCameraPos.y > 1;
         }},
        {"orbiting never turns over the pole", drag(0, 100000, true, false, false),
         [](const uFreeCamera& c) { return c.mCameraPos.y > 9.9f && c.mCameraPos.z > 0.1f; }},
        {"looking never turns over the pole either", drag(0, 100000, false, true, false),
         [](const uFreeCamera& c) { return c.mTargetPos.y < -9.9f && c.mTargetPos.z < 9.9f; }},
        {"panning moves both points sideways", drag(-100, 0, false, false, true),
         [](const uFreeCamera& c) { return c.mCameraPos.x > 0 && c.mTargetPos.x == c.mCameraPos.x && c.mCameraPos.z == 10; }},
        {"the wheel comes closer but never onto the target", wheel,
         [](const uFreeCamera& c) { return c.mTargetPos == RkVec3{} && c.mCameraPos.z > 0 && c.mCameraPos.z < 0.2f; }},
    };
    // Every case starts again from the eye at (0, 0, 10) looking at the origin, so no case depends
    // on another.
    for (const Case& c : cases) {
        camera.mCameraPos = {0, 0, 10};
        camera.mTargetPos = {0, 0, 0};
        camera.steer(c.input);
        EXPECT_TRUE(c.check(camera)) << c.what << ": at " << camera.mCameraPos.x << " " << camera.mCameraPos.y << " "
                                     << camera.mCameraPos.z << ", looking at " << camera.mTargetPos.x << " "
                                     << camera.mTargetPos.y << " " << camera.mTargetPos.z;
    }
}

// The render system runs on the null device, which records each device call as a line of text,
// read back through trace().
std::unique_ptr<RdDriver> nullDriver(std::string*) { return std::make_unique<RdNullDriver>(); }

size_t countOf(const std::vector<std::string>& lines, const std::string& prefix)
{
    // rfind from position 0 matches only at the start, so this counts the lines that begin with
    // prefix.
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

struct CameraFrames : ::testing::Test {
    FakeFrameClock clock;
    sMain main{&clock};
    BuiltShaders built;
    sRender* render = nullptr;
    std::unique_ptr<sUnit> units;
    std::unique_ptr<sCamera> cameras;
    uFreeCamera* left = nullptr;
    uFreeCamera* right = nullptr;

    void SetUp() override
    {
        main.frameStep();
        built.make();
        sRender::setDriverFactory(nullDriver);
        render = new sRender(); // 1280 x 720
        units = std::make_unique<sUnit>();
        cameras = std::make_unique<sCamera>();
        auto* probe = new tCameraProbe;
        // The probe takes part in all eight scenes, so it records once for every viewport that is
        // drawn.
        probe->setTransView(0xFF);
        probe->setTransMode(1);
        ASSERT_TRUE(units->addUnit(probe, 2));
        left = new uFreeCamera;
        left->mCameraPos = {0, 0, 5};
        right = new uFreeCamera;
        right->mCameraPos = {5, 0, 0};
        ASSERT_TRUE(units->addUnit(left, 1));
        ASSERT_TRUE(units->addUnit(right, 1));
        // One move before any test lets the units settle; sSeen is then emptied so that tests
        // count only their own frames.
        units->move();
        tCameraProbe::sSeen.clear();
    }
    void TearDown() override
    {
        // The units and cameras are destroyed before the render system, and the driver factory is
        // reset last.
        units.reset();
        cameras.reset();
        delete render;
        built.reset();
        sRender::setDriverFactory(nullptr);
    }
    RdNullDevice& device() { return *static_cast<RdNullDevice*>(render->device()); }
    // The frame recorded in this iteration; the one before it is replayed.
    void frame()
    {
        // This follows the camera system's place in the frame: the units move, then the cameras
        // take their matrices, then the render system records.
        render->beginFrame();
        units->move();
        cameras->move();
        render->move();
        render->endFrame();
    }
};

TEST_F(CameraFrames, EveryDrawableViewportIsASceneSeenThroughItsCamera)
{
    Viewport& a = cameras->viewport(0);
    a.mActive = true;
    a.mMode = Viewport::LAYOUT_LEFT;
    a.mClearColor = 0xFF102030;
    a.setCamera(left);
    Viewport& b = cameras->viewport(1);
    b.mActive = true;
    b.mSceneNo = 3;
    b.mMode = Viewport::LAYOUT_RIGHT;
    b.mClearColor = 0xFF405060;
    b.setCamera(right);
    // Not drawn: no camera; an empty region; not active.
    cameras->viewport(2).mActive = true;
    cameras->viewport(3).mActive = true;
    cameras->viewport(3).setCamera(left);
    cameras->viewport(3).mMode = Viewport::LAYOUT_FREE;
    cameras->viewport(4).setCamera(left);
    cameras->mBlankColor = 0xFF0000FF;

    frame();
    ASSERT_EQ(tCameraProbe::sSeen.size(), 2u);
    const tCameraProbe::Seen first = tCameraProbe::sSeen[0], second = tCameraProbe::sSeen[1];
    EXPECT_EQ(first.scene, 0u);
    EXPECT_EQ(second.scene, 3u);
    // LAYOUT_LEFT on 1280 x 720 is 640 wide, and LAYOUT_RIGHT begins at x 640.
    EXPECT_EQ(first.viewport.width, 640u);
    EXPECT_EQ(second.viewport.x, 640u);
    // Each camera's aspect follows its region, and the scene carries its matrices.
    EXPECT_FLOAT_EQ(left->mAspect, 640.0f / 720.0f);
    EXPECT_TRUE(first.camera.view == a.view());
    EXPECT_TRUE(second.camera.projection == b.projection());
    f32 registers[16];
    // The shader value is compared in the register layout that transMatrixRegisters makes of view
    // times projection.
    transMatrixRegisters(b.view() * b.projection(), registers);
    EXPECT_TRUE(std::equal(registers, registers + 16, second.viewProjection));
    // A camera just taken up has no earlier frame to blur from.
    EXPECT_TRUE(first.camera.previousView == first.camera.view);

    device().clearTrace();
    left->mCameraPos = {0, 0, 6};
    // After clearTrace, this call's trace holds the replay of the first recorded frame: one
    // scissor and one clear for each viewport.
    frame(); // replays the first frame
    const std::vector<std::string>& trace = device().trace();
    EXPECT_EQ(countOf(trace, "setScissorRect(0, 0, 640, 720)"), 1u);
    EXPECT_EQ(countOf(trace, "setScissorRect(640, 0, 1280, 720)"), 1u);
    // Mask 0x7 is the colour, depth and stencil clear of ATTR_DEFAULT, with mClearZ 1 and
    // mClearStencil 0.
    EXPECT_EQ(countOf(trace, "clear(1, 0x7, 0xFF102030, 1, 0)"), 1u);
    EXPECT_EQ(countOf(trace, "clear(1, 0x7, 0xFF405060, 1, 0)"), 1u);
    EXPECT_EQ(countOf(trace, "clear(1, 0x7, 0xFF0000FF"), 0u); // the viewports cover the frame
    // This frame's scene 0 remembers the camera where it was.
    ASSERT_EQ(tCameraProbe::sSeen.size(), 4u);
    // The camera moved between the two frames, so the second frame's previous view is the first
    // frame's view.
    EXPECT_TRUE(tCameraProbe::sSeen[2].camera.previousView == first.camera.view);
    EXPECT_FALSE(tCameraProbe::sSeen[2].camera.view == first.camera.view);

    // Paused, the previous matrices stay.
    cameras->mPause = true;
    left->mCameraPos = {0, 0, 7};
    frame();
    // Under mPause the previous view stays the one taken before the pause, even though the camera
    // moved again.
    EXPECT_TRUE(tCameraProbe::sSeen[4].camera.previousView == tCameraProbe::sSeen[2].camera.previousView);
    cameras->mPause = false;

    // A quarter left uncovered shows the blank colour: one rectangle.
    b.mMode = Viewport::LAYOUT_LOWER_RIGHT;
    frame();
    device().clearTrace();
    frame();
    EXPECT_EQ(countOf(device().trace(), "clear(1, 0x7, 0xFF0000FF, 1, 0)"), 1u);

    // A camera that is gone takes its viewport out of the frame.
    tCameraProbe::sSeen.clear();
    // The killed camera makes viewport 1 undrawable, so only scene 0 is recorded.
    right->kill();
    frame();
    ASSERT_EQ(tCameraProbe::sSeen.size(), 1u);
    EXPECT_EQ(tCameraProbe::sSeen[0].scene, 0u);
}

TEST_F(CameraFrames, AViewportDrawsIntoItsRenderTarget)
{
    auto* target = new rRenderTargetTexture();
    rRenderTargetTexture::Desc desc;
    desc.width = 64;
    desc.height = 32;
    ASSERT_TRUE(target->make(desc)) << target->lastError();
    Viewport& v = cameras->viewport(5);
    v.mActive = true;
    // Only the colour clear is asked for, so its clear uses mask 0x1.
    v.mAttr = Viewport::ATTR_CLEAR_COLOR | Viewport::ATTR_FIT_ASPECT; // not the main screen
    v.mMode = Viewport::LAYOUT_RIGHT;
    v.mClearColor = 0xFF00FF00;
    v.setCamera(left);
    // Without a target the base rectangle is empty, so the viewport is not drawable.
    EXPECT_FALSE(cameras->viewportActive(5)); // nowhere to draw yet
    v.setRenderTarget(target);
    frame();
    device().clearTrace();
    frame();
    ASSERT_EQ(tCameraProbe::sSeen.size(), 2u);
    // LAYOUT_RIGHT on 64 x 32 gives x 32 and width 32, and so an aspect of 32 / 32 = 1.
    EXPECT_EQ(tCameraProbe::sSeen[0].viewport.x, 32u);
    EXPECT_EQ(tCameraProbe::sSeen[0].viewport.width, 32u);
    EXPECT_FLOAT_EQ(left->mAspect, 1.0f);
    const std::vector<std::string>& trace = device().trace();
    EXPECT_EQ(countOf(trace, "setRenderTarget(0, 64x32)"), 1u);
    EXPECT_EQ(countOf(trace, "setScissorRect(32, 0, 64, 32)"), 1u);
    EXPECT_EQ(countOf(trace, "clear(1, 0x1, 0xFF00FF00"), 1u);
    // The frame itself is all blank: no viewport covers it.
    EXPECT_EQ(countOf(trace, "clear(1, 0x7, 0xFF000000, 1, 0)"), 1u);
    // Gives back the reference the viewport took before the test deletes the target.
    v.setRenderTarget(nullptr);
    delete target;
}

TEST_F(CameraFrames, DegenerateCamerasStillGiveFiniteMatrices)
{
    Viewport& v = cameras->viewport(0);
    v.mActive = true;
    v.setCamera(left);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        const char* what;
        void (*spoil)(uFreeCamera& c, f32 nan);
    };
    const Case cases[] = {
        {"eye on its target", [](uFreeCamera& c, f32) { c.mCameraPos = c.mTargetPos = {1, 2, 3}; }},
        {"up along the view", [](uFreeCamera& c, f32) { c.mCameraPos = {0, 5, 0}, c.mTargetPos = {}; }},
        {"near beyond far", [](uFreeCamera& c, f32) { c.mNearPlane = 100, c.mFarPlane = 1; }},
        {"a field of view of 0", [](uFreeCamera& c, f32) { c.mFov = 0; }},
        {"a field of view of 180", [](uFreeCamera& c, f32) { c.mFov = 180; }},
        {"a position that is not a number", [](uFreeCamera& c, f32 n) { c.mCameraPos = {n, 0, 0}; }},
        {"an up vector that is not a number", [](uFreeCamera& c, f32 n) { c.mCameraUp = {0, n, 0}; }},
    };
    // Each case restores a sane camera first, so only one setting is broken at a time;
    // cameras->move alone is enough to update the matrices.
    for (const Case& c : cases) {
        left->mCameraPos = {0, 0, 5};
        left->mTargetPos = {};
        left->mCameraUp = {0, 1, 0};
        left->mNearPlane = 0.1f;
        left->mFarPlane = 1000;
        left->mFov = 60;
        c.spoil(*left, nan);
        cameras->move();
        EXPECT_TRUE(rkIsFinite(v.view()) && rkIsFinite(v.projection()) && rkIsFinite(v.viewProjection())) << c.what;
        for (const RkVec4& plane : v.frustumPlanes())
            EXPECT_TRUE(std::isfinite(plane.x) && std::isfinite(plane.w)) << c.what;
    }
    // An empty region is not drawn, and leaves the camera's aspect alone.
    left->mAspect = 1.5f;
    v.mMode = Viewport::LAYOUT_FREE;
    // Zero width, so the region is empty.
    v.mRegion = {100, 100, 100, 300};
    cameras->move();
    EXPECT_FALSE(cameras->viewportActive(0));
    EXPECT_EQ(left->mAspect, 1.5f);
    EXPECT_TRUE(rkIsFinite(v.projection()));

    // A sub-pixel offset shifts the picture by parts of a pixel of the region (+y down).
    v.mMode = Viewport::LAYOUT_FULL;
    // The shift is half a pixel to the right and, since +y is down, a quarter pixel up, on the
    // full 1280 x 720 region.
    cameras->setSubPixelOffset(0.5f, -0.25f);
    cameras->move();
    const RkMatrix44 plain = left->projectionMatrix();
    EXPECT_FLOAT_EQ(v.projection().m[2][0], plain.m[2][0] - 2 * 0.5f / 1280);
    // Adding 2 * -0.25 / 720 is the same as subtracting 2 * 0.25 / 720.
    EXPECT_FLOAT_EQ(v.projection().m[2][1], plain.m[2][1] - 2 * 0.25f / 720);
    // A point 10 units ahead on the axis has w = 10. Its NDC x is -10 * -(1 / 1280) / 10 = 1 /
    // 1280, which times the half-width 640 is 0.5 pixel. Its NDC y is 2 * 0.25 / 720, which times
    // 360 is 0.25, and NDC y points up.
    const RkVec3 centre = rkTransformCoord({0, 0, -10}, v.projection());
    EXPECT_NEAR(centre.x * 640, 0.5f, 1e-3f);  // half a pixel to the right
    EXPECT_NEAR(centre.y * 360, 0.25f, 1e-3f); // a quarter pixel up
}

} // namespace
