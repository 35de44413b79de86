/*
 * Names and eases camera keys, turns a position, target and roll into an orientation, and bakes
 * keyed cuts. rkBakeCameraCut checks every key before writing anything, then fills one frame for
 * each frame number from 0 to the last key's frame. A single key index moves forward with the
 * frame number, and each frame eases from its key towards the next.
 */
#include "render/camera_cut_bake.h"

#include <cmath>
#include <cstring>

#include "foundation/math_view.h"
#include "render/camera_list_format.h"

namespace {

// Ordered as CameraEase's values: both name functions index this table by the enum value, and 5 is
// its length.
const char* const kEaseNames[] = {"linear", "in", "out", "inout", "step"};

std::string keyError(size_t k, const char* why) { return "key " + std::to_string(k) + ": " + why; }

} // namespace

// A value outside the five gives "linear".
const char* rkCameraEaseName(CameraEase ease) { return kEaseNames[u32(ease) < 5 ? u32(ease) : 0]; }

// A null or unknown name matches nothing and leaves `out` untouched.
bool rkCameraEaseFromName(const char* name, CameraEase& out)
{
    for (u32 i = 0; i < 5; ++i)
        if (name && std::strcmp(name, kEaseNames[i]) == 0) {
            out = CameraEase(i);
            return true;
        }
    return false;
}

// At t = 0.5, In gives 0.25, Out 0.75 and InOut 0.5; at t = 0.25 InOut gives 0.15625. Step gives
// 0, so the key's values hold until the next key's frame.
f32 rkCameraEase(CameraEase ease, f32 t)
{
    t = rkClamp(t, 0.0f, 1.0f);
    switch (ease) {
    case CameraEase::In:
        return t * t;
    case CameraEase::Out:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case CameraEase::InOut:
        return t * t * (3.0f - 2.0f * t);
    case CameraEase::Step:
        return 0.0f;
    default:
        return t;
    }
}

RkQuat rkCameraOrientation(const RkVec3& position, const RkVec3& target, f32 roll)
{
    // The roll turns the frame's right and up axes within their own plane: at 90 degrees the new
    // up is the old right. Row 3 is reset so the quaternion is made from the rotation alone.
    RkMatrix44 frame = rkLookAtFrame(position, target, {0, 1, 0});
    const f32 angle = roll * 0.017453292f, c = std::cos(angle), s = std::sin(angle);
    const RkVec3 right = frame.axis(0), up = frame.axis(1);
    frame.setRow(0, {right * c - up * s, 0});
    frame.setRow(1, {up * c + right * s, 0});
    frame.setRow(3, {0, 0, 0, 1});
    return rkQuatFromMatrix(frame);
}

bool rkBakeCameraCut(const std::vector<CameraCutKey>& keys, u32 fovType, rCameraList::Cut& out, std::string& error)
{
    if (keys.empty()) {
        error = "a cut needs at least one key";
        return false;
    }
    for (size_t k = 0; k < keys.size(); ++k) {
        const CameraCutKey& key = keys[k];
        // Equal frames are refused as well, so later a next key always lies strictly after its
        // key.
        if (k > 0 && key.frame <= keys[k - 1].frame) {
            error = keyError(k, "its frame does not come after the key before it");
            return false;
        }
        if (!rkIsFinite(key.position) || !rkIsFinite(key.target) || !std::isfinite(key.roll) || !std::isfinite(key.fov)) {
            error = keyError(k, "a value is not a finite number");
            return false;
        }
        if (!(rkDistance(key.position, key.target) > 1e-4f)) {
            error = keyError(k, "the camera stands on its target, so it looks nowhere");
            return false;
        }
    }
    // The cut holds the last key's frame plus one frames, so this keeps its length within
    // lcm::kMaxFrames, the limit checkCuts also applies.
    if (keys.back().frame >= lcm::kMaxFrames) {
        error = keyError(keys.size() - 1, "the cut would be longer than the longest a camera list holds");
        return false;
    }
    out.fovType = fovType;
    out.frames.assign(keys.back().frame + 1, {});
    size_t k = 0;
    for (u32 f = 0; f < out.frames.size(); ++f) {
        // Moves k to the last key at or before frame f; since the frames ascend, the index never
        // needs to go back.
        while (k + 1 < keys.size() && keys[k + 1].frame <= f)
            ++k;
        const CameraCutKey& a = keys[k];
        // Past the last key there is no next key, so b is a and t is 0.
        const CameraCutKey& b = k + 1 < keys.size() ? keys[k + 1] : a;
        // With keys at frames 0 and 10, frame 4 gives a raw share of 0.4; Linear keeps 0.4 and In
        // makes it 0.16.
        const f32 t = b.frame > a.frame ? rkCameraEase(a.ease, f32(f - a.frame) / f32(b.frame - a.frame)) : 0.0f;
        rCameraList::Frame& frame = out.frames[f];
        frame.position = rkLerp(a.position, b.position, t);
        frame.target = rkLerp(a.target, b.target, t);
        frame.fov = rkLerp(a.fov, b.fov, t);
        // Between keys the camera may pass through its target; it keeps the direction it had.
        RkVec3 target = frame.target;
        if (!(rkDistance(frame.position, target) > 1e-4f))
            target = frame.position + (a.target - a.position);
        frame.orientation = rkCameraOrientation(frame.position, target, rkLerp(a.roll, b.roll, t));
    }
    return true;
}
