/*
 * Brings a frame number inside a cut, then samples the pose between two baked frames.
 * rkSampleCameraCut depends on rkCameraCutFrame to return a frame in range before it picks frame
 * floor(frame) and the one after it.
 */
#include "render/camera_cut_playback.h"

#include <cmath>

f32 rkCameraCutFrame(f32 frame, u32 frames, bool repeat)
{
    const f32 count = f32(frames);
    if (!std::isfinite(frame))
        return std::isnan(frame) || repeat ? 0.0f : (frame < 0 ? 0.0f : count - 1.0f);
    if (repeat) {
        // For 10 frames, -3 gives a remainder of -3, which becomes 7.
        frame = std::fmod(frame, count);
        if (frame < 0)
            frame += count;
        return frame < count ? frame : 0.0f; // a tiny negative remainder can round up to the count
    }
    return rkClamp(frame, 0.0f, count - 1.0f);
}

CameraPose rkSampleCameraCut(const rCameraList::Cut& cut, f32 frame, bool repeat)
{
    CameraPose pose;
    const u32 frames = u32(cut.frames.size());
    if (frames == 0)
        return pose;
    frame = rkCameraCutFrame(frame, frames, repeat);
    u32 i = u32(rkSaturateToU32(std::floor(frame)));
    // Keeps i a valid index whatever the rounding gives.
    if (i >= frames)
        i = frames - 1;
    const f32 t = frame - f32(i);
    // The last frame blends towards frame 0; when not repeating, the frame is held at most at the
    // last frame, where t is 0.
    const u32 next = i + 1 < frames ? i + 1 : 0;
    const rCameraList::Frame& a = cut.frames[i];
    const rCameraList::Frame& b = cut.frames[next];
    pose.position = rkLerp(a.position, b.position, t);
    const RkVec3 target = rkLerp(a.target, b.target, t);
    pose.fov = rkLerp(a.fov, b.fov, t);
    const RkQuat orientation = t > 0 ? rkSlerp(a.orientation, b.orientation, t) : a.orientation;
    pose.up = rkRotate({0, 1, 0}, orientation);
    f32 distance = rkDistance(pose.position, target);
    if (!(distance > kRkEpsilon))
        distance = 1.0f;
    pose.target = pose.position + rkRotate({0, 0, -1}, orientation) * distance;
    return pose;
}
