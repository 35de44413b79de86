/*
 * Works out what a capture does from its settings and the source size, then steps it frame by
 * frame. capturePlan either fills a CapturePlan (output size, renders per output frame, jitter
 * cells, blur powers, LOD bias) or returns false with a message. CaptureSchedule keeps its own
 * copy of the plan and a counter that starts at -2. Each advance turns that counter into what to
 * read, what to prepare, when the world moves and when a frame is written. renderFor draws from
 * the random generator only when antiAliasing is 2 or more, so the jitter depends on the order of
 * calls.
 */
#include "capture/capture_plan.h"

#include <cmath>

bool capturePlan(const CaptureSettings& settings, u32 sourceWidth, u32 sourceHeight, CapturePlan& plan,
                 std::string& error)
{
    // Reset first, so a refused call leaves a default plan rather than part of an earlier one.
    plan = CapturePlan{};
    if (settings.antiAliasing == 0 || settings.motionBlur == 0) {
        error = "mAntiAliasing and mMotionBlur must be at least 1";
        return false;
    }
    if (settings.frames <= 0) {
        error = "mCaptureFrame must be at least 1";
        return false;
    }
    // scaling indexes the seven-entry tables below, so anything above CAPTURE_TIMES16 must be
    // refused before they are read.
    if (settings.scaling > CAPTURE_TIMES16) {
        error = "mScaling must be 0 to 6";
        return false;
    }
    plan.sourceWidth = sourceWidth;
    plan.sourceHeight = sourceHeight;
    plan.antiAliasing = settings.antiAliasing;
    plan.motionBlur = settings.motionBlur;
    plan.frames = u32(settings.frames);
    plan.viewBlurPower = std::isfinite(settings.viewBlurPower) ? settings.viewBlurPower : 0.0f;
    plan.worldBlurPower = std::isfinite(settings.worldBlurPower) ? settings.worldBlurPower : 0.0f;

    // Shrinking scalings divide the source per side and keep grid 1; enlarging ones keep shrink 1,
    // multiply by the grid and lower the LOD bias. For example, CAPTURE_TIMES4 gives grid 4,
    // shrink 1 and bias -2.
    static const u32 kShrink[] = {1, 2, 4, 1, 1, 1, 1};
    static const u32 kGrid[] = {1, 1, 1, 2, 4, 8, 16};
    static const f32 kLodBias[] = {0, 0, 0, -1, -2, -3, -4};
    plan.shrink = kShrink[settings.scaling];
    plan.grid = kGrid[settings.scaling];
    plan.lodBias = kLodBias[settings.scaling];
    // Integer division truncates: a 1281 x 721 source at CAPTURE_QUARTER gives 320 x 180.
    const u64 width = u64(sourceWidth) * plan.grid / plan.shrink;
    const u64 height = u64(sourceHeight) * plan.grid / plan.shrink;
    // A side shorter than the shrink factor truncates to zero, for example 3 pixels at
    // CAPTURE_QUARTER.
    if (width == 0 || height == 0) {
        error = "the picture of " + std::to_string(sourceWidth) + " x " + std::to_string(sourceHeight) +
                " pixels leaves nothing at this scaling";
        return false;
    }
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        error = "the output picture would be larger than 2^31 pixels on a side";
        return false;
    }
    plan.outputWidth = u32(width);
    plan.outputHeight = u32(height);

    // Renders per output frame are aa x mb x grid². For example, aa 2, mb 3 and grid 8 give 384.
    // The product is checked in 64 bits before it is narrowed to u32.
    const u64 renders = u64(settings.antiAliasing) * settings.motionBlur * plan.grid * plan.grid;
    if (renders > 0x7FFFFFFF || renders * plan.frames > (u64(1) << 62)) {
        error = "too many renders per output frame";
        return false;
    }
    plan.renders = u32(renders);
    // The sums are 32 bits: every sample a pixel may receive in one frame, at 255, must fit.
    const u64 columnHits = (u64(sourceWidth) + width - 1) / width, rowHits = (u64(sourceHeight) + height - 1) / height;
    const u64 samples = u64(settings.antiAliasing) * settings.motionBlur * columnHits * rowHits;
    // The limit is 0xFFFFFFFF / 255 = 16843009. aa 2^13 with mb 2^12 is 2^25 samples and is
    // refused.
    if (samples > 0xFFFFFFFFu / 255) {
        error = "too many samples per output pixel (" + std::to_string(samples) + ")";
        return false;
    }

    // Anti-aliasing cells: as square as they come, enough for every render. A count that is no
    // square leaves the last cells of the last row unused rather than sampling outside the pixel.
    u32 columns = 1;
    // Smallest column count whose square holds every render. aa 8 gives 3 columns and (8 + 2) / 3
    // = 3 rows. aa 5 gives 3 columns and 2 rows.
    while (u64(columns) * columns < settings.antiAliasing)
        ++columns;
    plan.jitterColumns = columns;
    plan.jitterRows = (settings.antiAliasing + columns - 1) / columns;
    return true;
}

CaptureSchedule::CaptureSchedule(const CapturePlan& plan, u32 seed) : mPlan(plan), mRandom(seed) {}

CaptureRender CaptureSchedule::renderFor(u64 counter)
{
    const CapturePlan& p = mPlan;
    CaptureRender r;
    // h is the render's place within its output frame. The anti-aliasing index varies fastest,
    // then motion blur, then the grid cell. With aa 4 and mb 2, h 5 gives a 1, m 1 and cell 0.
    const u64 h = counter % p.renders;
    const u32 a = u32(h % p.antiAliasing);
    const u32 m = u32(h / p.antiAliasing % p.motionBlur);
    const u32 s = u32(h / (u64(p.antiAliasing) * p.motionBlur));
    r.cellX = s % p.grid;
    r.cellY = s / p.grid;
    // Without anti-aliasing the sample sits at the cell's centre, so the offset comes out as
    // exactly cell / grid.
    f32 jitterX = 0.5f, jitterY = 0.5f;
    if (p.antiAliasing >= 2) {
        std::uniform_real_distribution<f32> inside(0.0f, 1.0f);
        const f32 u = inside(mRandom), v = inside(mRandom);
        // Cell a of the jitter grid, plus a uniform position inside it. With aa 4, a 3 is column
        // 1, row 1, so jitterX falls in [0.5, 1).
        jitterX = (f32(a % p.jitterColumns) + u) / f32(p.jitterColumns);
        jitterY = (f32(a / p.jitterColumns) + v) / f32(p.jitterRows);
    }
    // Subtracting 0.5 measures from the sample point. With grid 1 the offset stays in [-0.5, 0.5).
    r.offsetX = (f32(r.cellX) + jitterX - 0.5f) / f32(p.grid);
    r.offsetY = (f32(r.cellY) + jitterY - 0.5f) / f32(p.grid);
    // The first motion-blur render is shifted back furthest and the last not at all. With mb 2, m
    // 0 gives 0.5 and m 1 gives 0.
    const f32 back = 1.0f - f32(m + 1) / f32(p.motionBlur);
    r.viewBlur = back * p.viewBlurPower;
    r.worldBlur = back * p.worldBlurPower;
    // Only the first render of each output frame lets the world advance.
    r.worldMoves = h == 0;
    return r;
}

CaptureSchedule::Step CaptureSchedule::advance()
{
    Step step;
    const u64 P = mPlan.renders;
    const u64 total = P * mPlan.frames;
    // The first two calls only count up to 0 and return an empty step, because the read-back lags
    // two frames.
    if (mCounter < 0) {
        ++mCounter;
        return step;
    }
    const u64 c = u64(mCounter);
    // Counter c - 1 prepared a render with h 0, so the frame now ending moved the world for output
    // frame (c - 1) / P.
    if (c >= 1 && (c - 1) % P == 0 && (c - 1) / P < mPlan.frames)
        step.worldStep = s32((c - 1) / P);
    // The picture read now was prepared at c - 2. Only the P x frames real renders are added.
    if (c >= 2 && c - 2 < total) {
        step.accumulate = true;
        step.renderIndex = s32((c - 2) % P);
        step.outputFrame = u32((c - 2) / P);
        // The last render of an output frame completes it.
        step.writeFrame = (c - 2) % P == P - 1;
    }
    step.prepare = true;
    // Counters past the last render are still prepared. renderFor wraps them with counter %
    // renders.
    step.next = renderFor(c);
    ++mCounter;
    // With P 8 and 2 frames, total is 16: pause is restored at c 16, and the capture finishes at c
    // 17, after 20 calls.
    step.restorePause = u64(mCounter) == total + 1;
    step.finished = u64(mCounter) >= total + 2;
    return step;
}
