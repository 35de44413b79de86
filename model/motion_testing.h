#pragma once
// Fixtures for motion tests: a model whose joints stand in one chain, motions made frame by
// frame, lists read back through the loader, and a unit playing from such a list.
#include <functional>
#include <optional>
#include <vector>

#include "model/model_resource.h"
#include "model/model_unit.h"
#include "model/motion_resources.h"
#include "tools/motion_writer.h"

// A model of one chain of joints with these numbers (each 0.1 above its parent), no meshes;
// `mirrors` gives joints (by index) their mirror joint's index.
void loadChainModel(rModel& model, const std::vector<u8>& numbers, const std::vector<s32>& mirrors = {});
// Writes `motions` as a list and reads it into `list`; fails the test when either step does.
void loadMotionList(rMotionList& list, const std::vector<std::optional<MotionSource>>& motions,
                    const MotionBounds& bounds = {});
// A unit showing `model` with a list of `motions` as its list 0; it lets go of both when it goes.
struct MotionUnit {
    MotionUnit(rModel& model, const std::vector<std::optional<MotionSource>>& motions);
    ~MotionUnit();

    rMotionList list; // made first, so it outlives the unit
    uModel unit;
};
// A track whose value at frame f is value(f), for f from 0 to `frames`.
MotionSourceTrack motionTrack(u8 channel, u8 joint, u32 frames, const std::function<RkVec4(f32)>& value);
RkVec4 quatValue(const RkQuat& q);
