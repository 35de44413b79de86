#pragma once
// What one capture does, worked out when it starts: how many renders make one output frame, the
// output size, and for every render the sample position within the source pixel, the blur
// amounts and whether the world moves. Plain arithmetic, so the whole schedule can be checked
// without a device.
#include <random>
#include <string>

#include "foundation/types.h"

// `mScaling` of sCapture.
enum CaptureScaling : u32 {
    CAPTURE_SAME = 0,
    CAPTURE_HALF = 1,
    CAPTURE_QUARTER = 2,
    CAPTURE_TIMES2 = 3,
    CAPTURE_TIMES4 = 4,
    CAPTURE_TIMES8 = 5,
    CAPTURE_TIMES16 = 6,
};

struct CaptureSettings {
    u32 scaling = CAPTURE_HALF;
    u32 antiAliasing = 1;
    u32 motionBlur = 1;
    f32 viewBlurPower = 0.0f;
    f32 worldBlurPower = 0.5f;
    s32 frames = 1;
};

struct CapturePlan {
    u32 sourceWidth = 0, sourceHeight = 0;
    u32 outputWidth = 0, outputHeight = 0;
    u32 antiAliasing = 1, motionBlur = 1;
    u32 grid = 1;    // sub-pixel cells per side for the enlarging scalings, 1 otherwise
    u32 shrink = 1;  // source pixels per output pixel per side: 1, 2 or 4
    u32 renders = 1; // P: renders per output frame
    u32 frames = 1;  // output frames
    u32 jitterColumns = 1, jitterRows = 1; // the anti-aliasing cells within one sample cell
    f32 viewBlurPower = 0.0f, worldBlurPower = 0.0f;
    f32 lodBias = 0.0f; // for every sampler while capturing

    u64 outputPixels() const { return u64(outputWidth) * outputHeight; }
};

// The plan for a source of `sourceWidth` x `sourceHeight`; false, with `error`, for settings that
// cannot be captured (no anti-aliasing or motion-blur renders, no frames, an unknown scaling, an
// output of no pixels or beyond 2^31 per side, more renders per frame than a counter holds).
bool capturePlan(const CaptureSettings& settings, u32 sourceWidth, u32 sourceHeight, CapturePlan& plan,
                 std::string& error);

// One render of the capture: where it samples and how it blurs. A pixel samples the scene at
// its sample point, and a picture g times as large has its sample points g times as dense,
// starting at the same one: output pixel (g c + cell) lies cell / g source pixels right of (and
// below) source pixel c's. Anti-aliasing spreads samples over the output pixel's area around it.
struct CaptureRender {
    u32 cellX = 0, cellY = 0; // the grid cell, in output pixels (0 without a grid)
    // Where this render samples, from the source pixel's sample point, in source pixels (+y down).
    f32 offsetX = 0.0f, offsetY = 0.0f;
    f32 viewBlur = 0.0f, worldBlur = 0.0f; // frames the camera and the objects are shifted back
    bool worldMoves = false;

    // The camera's shift (pixels, +x right, +y down) that brings that sample to the sample point.
    f32 shiftX() const { return -offsetX; }
    f32 shiftY() const { return -offsetY; }
};

// The capture step, frame by frame. The picture read back at the end of a frame is the one
// recorded two frames before (one frame of recording, one of replay), so what a step prepares
// shows two steps later and the first two steps only wait.
class CaptureSchedule {
public:
    struct Step {
        bool accumulate = false;   // add the picture read now
        s32 renderIndex = -1;      // which render of its output frame that picture is
        bool writeFrame = false;   // after adding it, the output frame is complete
        u32 outputFrame = 0;       // the output frame being built or written
        bool prepare = false;      // set `next` up for the coming frame
        CaptureRender next;
        s32 worldStep = -1;        // the frame that just ended moved the world for this output frame
        bool restorePause = false; // give the main system its own pause state back
        bool finished = false;     // the capture ends with this step
    };

    explicit CaptureSchedule(const CapturePlan& plan, u32 seed = 0x5eed1e55u);
    // The render a counter value prepares (counter >= 0).
    CaptureRender renderFor(u64 counter);
    Step advance();
    s64 counter() const { return mCounter; }

private:
    CapturePlan mPlan;
    std::mt19937 mRandom;
    s64 mCounter = -2;
};
