/*
 * Builds motion-test fixtures by writing source descriptions to bytes with the tool writers and
 * reading them back through the resource loaders, so tests go through the real load path.
 * MotionUnit loads its list before giving it and the model to the unit, and its destructor takes
 * both away again.
 */
#include "model/motion_testing.h"

#include <gtest/gtest.h>

#include "tools/model_writer.h"

void loadChainModel(rModel& model, const std::vector<u8>& numbers, const std::vector<s32>& mirrors)
{
    ModelSource source;
    for (size_t i = 0; i < numbers.size(); ++i) {
        ModelSourceJoint j;
        j.number = numbers[i];
        // The first joint gets -1, a root, and each later joint hangs from the one before it.
        j.parent = s32(i) - 1;
        j.position = {0, 0.1f * f32(i), 0};
        j.length = 0.1f;
        // Joints past the end of `mirrors` get -1.
        j.symmetry = i < mirrors.size() ? mirrors[i] : -1;
        source.joints.push_back(j);
    }
    std::vector<u8> bytes;
    std::string error;
    // A failed assertion returns only from this helper; the calling test goes on.
    ASSERT_TRUE(writeModel(source, bytes, error)) << error;
    ASSERT_TRUE(model.loadBytes(bytes.data(), bytes.size())) << model.lastError();
}

void loadMotionList(rMotionList& list, const std::vector<std::optional<MotionSource>>& motions,
                    const MotionBounds& bounds)
{
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(writeMotionList(motions, bounds, bytes, error)) << error;
    ASSERT_TRUE(list.loadBytes(bytes.data(), bytes.size())) << list.lastError();
}

MotionUnit::MotionUnit(rModel& model, const std::vector<std::optional<MotionSource>>& motions)
{
    loadMotionList(list, motions);
    unit.setModel(&model);
    unit.setMotionList(0, &list);
}

MotionUnit::~MotionUnit()
{
    unit.setModel(nullptr);
    unit.setMotionList(0, nullptr);
}

MotionSourceTrack motionTrack(u8 channel, u8 joint, u32 frames, const std::function<RkVec4(f32)>& value)
{
    MotionSourceTrack t;
    t.channel = channel;
    t.joint = joint;
    // The bound is inclusive: 30 frames give 31 values, for frames 0 to 30.
    for (u32 f = 0; f <= frames; ++f)
        t.values.push_back(value(f32(f)));
    return t;
}

RkVec4 quatValue(const RkQuat& q) { return {q.x, q.y, q.z, q.w}; }
