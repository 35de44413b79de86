// Motion cameras playing camera-list cuts: interpolation at and between frames, the frame kept
// inside the cut whatever it was set to, the end of a cut, the offsets and the lens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/math_view.h"
#include "render/motion_camera.h"

namespace {

constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kPi = 3.14159265f;

// Three frames along x, looking down -z from 5 away, the last one turned to look down -x.
rCameraList::Cut threeFrames()
{
    rCameraList::Cut cut;
    for (u32 f = 0; f < 3; ++f)
        cut.frames.push_back({{10.0f * f32(f), 1, 5}, {10.0f * f32(f), 1, 0}, {}, 30.0f + 10.0f * f32(f)});
    cut.frames[2].orientation = rkQuatAxisAngle({0, 1, 0}, kPi / 2);
    cut.frames[2].target = {15, 1, 5}; // 5 away along -x
    return cut;
}

TEST(CameraCut, PosesAtAndBetweenFramesStayInsideTheCut)
{
    const rCameraList::Cut cut = threeFrames();
    const f32 h = std::sqrt(0.5f);
    struct Case {
        f32 frame;
        bool repeat;
        f32 x, fov;
        RkVec3 ahead;
    };
    const Case cases[] = {
        {0, false, 0, 30, {0, 0, -1}},
        {1, false, 10, 40, {0, 0, -1}},
        {0.5f, false, 5, 35, {0, 0, -1}},         // identical orientations: no division by zero
        {1.5f, false, 15, 45, {-h, 0, -h}},       // halfway along the turn
        {2, false, 20, 50, {-1, 0, 0}},
        {2.5f, false, 20, 50, {-1, 0, 0}},        // held on the last frame
        {2.5f, true, 10, 40, {-h, 0, -h}},        // between the last frame and the first
        {7, true, 10, 40, {0, 0, -1}},            // wrapped into the cut
        {-0.5f, true, 10, 40, {-h, 0, -h}},
        {1e9f, false, 20, 50, {-1, 0, 0}},
        {1e9f, true, 10, 40, {0, 0, -1}},         // 1e9 = 3 x 333333333 + 1
        {-1e9f, false, 0, 30, {0, 0, -1}},
        {kNaN, false, 0, 30, {0, 0, -1}},
        {kNaN, true, 0, 30, {0, 0, -1}},
        {std::numeric_limits<f32>::infinity(), true, 0, 30, {0, 0, -1}},
        {std::numeric_limits<f32>::infinity(), false, 20, 50, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        const CameraPose pose = rkSampleCameraCut(cut, c.frame, c.repeat);
        const std::string what = "frame " + std::to_string(c.frame) + (c.repeat ? " repeating" : "");
        EXPECT_NEAR(pose.position.x, c.x, 1e-3f) << what;
        EXPECT_NEAR(pose.fov, c.fov, 1e-3f) << what;
        const RkVec3 ahead = rkNormalize(pose.target - pose.position);
        EXPECT_NEAR(ahead.x, c.ahead.x, 1e-4f) << what;
        EXPECT_NEAR(ahead.y, c.ahead.y, 1e-4f) << what;
        EXPECT_NEAR(ahead.z, c.ahead.z, 1e-4f) << what;
        EXPECT_NEAR(pose.up.y, 1.0f, 1e-5f) << what;
    }
    // A frame whose target was stored on its position still looks along its orientation.
    rCameraList::Cut flat = cut;
    flat.frames[0].target = flat.frames[0].position;
    const CameraPose pose = rkSampleCameraCut(flat, 0, false);
    EXPECT_NEAR(pose.target.z - pose.position.z, -1.0f, 1e-5f);
}

struct MotionCamera : ::testing::Test {
    rCameraList list;
    uMotionCamera camera;

    MotionCamera()
    {
        rCameraList::Cut two;
        two.fovType = 1;
        for (u32 f = 0; f < 2; ++f)
            two.frames.push_back({{0, 100.0f + f32(f), 5}, {0, 100.0f + f32(f), 0}, {}, 60});
        std::vector<rCameraList::Cut> cuts{threeFrames(), {}, two};
        EXPECT_TRUE(list.setCuts(cuts));
        camera.setCameraList(&list);
    }
    ~MotionCamera() override { camera.setCameraList(nullptr); }
};

TEST_F(MotionCamera, PlaysACutToItsEndThenHoldsOrMovesOn)
{
    std::vector<f32> xs;
    for (int i = 0; i < 4; ++i) {
        camera.move();
        xs.push_back(camera.mCameraPos.x);
    }
    EXPECT_EQ(xs, (std::vector<f32>{0, 10, 20, 20})); // held on the last frame
    EXPECT_EQ(camera.mFrame, 2.0f);

    // With repeat: back to frame 0 of the next cut. An empty cut holds the camera where it is.
    camera.mRepeat = true;
    camera.move();
    EXPECT_EQ(camera.mCut, 1u);
    EXPECT_EQ(camera.mFrame, 0.0f);
    camera.move();
    EXPECT_EQ(camera.mCameraPos.x, 20.0f);
    EXPECT_EQ(camera.mCut, 1u);
    // After the last cut comes the first; this one's field of view is horizontal.
    camera.mCut = 2;
    camera.move();
    EXPECT_EQ(camera.mCameraPos.y, 100.0f);
    EXPECT_EQ(camera.mFovType, 1u);
    camera.move();
    EXPECT_EQ(camera.mCameraPos.y, 101.0f);
    EXPECT_EQ(camera.mCut, 0u);
    EXPECT_EQ(camera.mFrame, 0.0f);

    // With the cut repeating, the same cut starts again.
    camera.mCutRepeat = true;
    camera.mFrame = 2;
    camera.move();
    EXPECT_EQ(camera.mCut, 0u);
    EXPECT_EQ(camera.mFrame, 0.0f);

    // A cut that does not exist does nothing.
    camera.mCut = 9;
    camera.mCameraPos = {1, 2, 3};
    camera.move();
    EXPECT_EQ(camera.mCameraPos, (RkVec3{1, 2, 3}));
}

TEST_F(MotionCamera, AFrameBeyondTheCutOrNotANumberIsBroughtInside)
{
    struct Case {
        const char* what;
        u32 cut;
        f32 frame;
        bool repeat;
        f32 y;
    };
    const Case cases[] = {
        {"a longer cut's frame on a shorter cut, repeating", 2, 2.5f, true, 100.5f},
        {"a longer cut's frame on a shorter cut", 2, 2.5f, false, 101.0f},
        {"a frame far beyond, repeating", 2, 1e7f + 1, true, 101.0f},
        {"not a number", 2, kNaN, false, 100.0f},
        {"not a number, repeating", 2, kNaN, true, 100.0f},
        {"below the start", 2, -3.0f, false, 100.0f},
    };
    for (const Case& c : cases) {
        camera.mCut = c.cut;
        camera.mFrame = c.frame;
        camera.mRepeat = c.repeat;
        camera.move();
        EXPECT_NEAR(camera.mCameraPos.y, c.y, 1e-4f) << c.what;
        EXPECT_TRUE(rkIsFinite(camera.viewMatrix())) << c.what;
    }
    // A speed that is not a number does not carry into the next frame.
    camera.mCut = 0;
    camera.mFrame = 0;
    camera.mSpeed = kNaN;
    camera.move();
    EXPECT_FALSE(std::isnan(camera.mFrame));
}

TEST_F(MotionCamera, OffsetsMoveTheShotAndTheLensTakesZoomAndTheCutsFieldOfView)
{
    camera.mOffsetPos = {0, 0, 1};
    camera.mTrackPos = {1, 0, 0};
    camera.mTrackTarget = {0, 2, 0};
    camera.place();
    EXPECT_EQ(camera.mCameraPos, (RkVec3{1, 1, 6}));
    EXPECT_EQ(camera.mTargetPos, (RkVec3{0, 3, 1}));
    camera.mTrackLink = true;
    camera.move();
    EXPECT_EQ(camera.mTrackTarget, camera.mTrackPos);

    // Rolled: the up vector turns towards the camera's right (+x looking down -z).
    camera.mOffsetPos = camera.mTrackPos = camera.mTrackTarget = {};
    camera.mFrame = 0;
    camera.mRoll = 90;
    camera.place();
    EXPECT_NEAR(camera.mCameraUp.x, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.mCameraUp.y, 0.0f, 1e-5f);

    // Zoom adds to the cut's field of view, within [0.01, 179.99] degrees.
    camera.mAspect = 2;
    camera.mZoom = 30; // 30 + 30
    EXPECT_NEAR(camera.projectionMatrix().m[1][1], 1.0f / std::tan(kPi / 6), 1e-5f);
    EXPECT_NEAR(camera.projectionMatrix().m[0][0], 0.5f / std::tan(kPi / 6), 1e-5f);
    camera.mZoom = -500;
    EXPECT_NEAR(camera.projectionMatrix().m[1][1], 1.0f / std::tan(0.005f * kPi / 180), 1.0f);
    // The horizontal field of view of cut 1.
    camera.mZoom = 0;
    camera.mCut = 2;
    camera.place();
    EXPECT_NEAR(camera.projectionMatrix().m[0][0], 1.0f / std::tan(kPi / 6), 1e-5f);
    EXPECT_NEAR(camera.projectionMatrix().m[1][1], 2.0f / std::tan(kPi / 6), 1e-5f);
}

} // namespace
