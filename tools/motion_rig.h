#pragma once
// The skeleton motions are made for, as the motion builder sees it: joints by number with their
// bind positions (bind rotations are the identity), forward kinematics of a pose, and the legs'
// two-bone solver that puts each ankle where a pose asks while the knee points forward.
//
// Joint numbers (those of the generated characters): 0 pelvis, 1 spine, 2 chest, 3 neck,
// 4 head, 10-13 left clavicle, upper arm, forearm, hand (20-23 right), 70-73 left thigh, calf,
// foot, toe (80-83 right). The left side lies toward +x, the character faces +z, y is up.
#include <map>
#include <vector>

#include "foundation/math_quaternion.h"
#include "tools/model_writer.h"

// Local rotations by joint number; a joint not named keeps its bind rotation.
using MotionRotations = std::map<u8, RkQuat>;

namespace rig {
enum : u8 {
    PELVIS = 0, SPINE = 1, CHEST = 2, NECK = 3, HEAD = 4,
    CLAVICLE_L = 10, UPPERARM_L = 11, FOREARM_L = 12, HAND_L = 13,
    CLAVICLE_R = 20, UPPERARM_R = 21, FOREARM_R = 22, HAND_R = 23,
    THIGH_L = 70, CALF_L = 71, FOOT_L = 72, TOE_L = 73,
    THIGH_R = 80, CALF_R = 81, FOOT_R = 82, TOE_R = 83,
};
// Left (0) or right (1) joint of a left-side number.
constexpr u8 side(u8 leftNumber, u32 s) { return u8(leftNumber + (s ? 10 : 0)); }
// The rotation mirrored across the character's centre plane (x = 0).
inline RkQuat mirror(const RkQuat& q) { return {q.x, -q.y, -q.z, q.w}; }
inline RkQuat onSide(const RkQuat& leftRotation, u32 s) { return s ? mirror(leftRotation) : leftRotation; }
RkQuat yaw(f32 radians);
RkQuat pitch(f32 radians); // about +x: positive tips +y toward +z... see motion_rig.cpp
RkQuat roll(f32 radians);  // about +z
f32 degrees(f32 d);
} // namespace rig

class MotionRig {
public:
    // False when the skeleton lacks a joint the builder needs (pelvis and both legs).
    bool build(const std::vector<ModelSourceJoint>& joints, std::string& error);

    const std::vector<ModelSourceJoint>& joints() const { return mJoints; }
    s32 index(u8 number) const { return mIndex[number]; }
    bool has(u8 number) const { return mIndex[number] >= 0; }
    RkVec3 bind(u8 number) const { return has(number) ? mJoints[u32(mIndex[number])].position : RkVec3{}; }
    // The bind offset of a joint from its parent (its translation channel at rest).
    RkVec3 offset(u8 number) const;
    f32 legLength() const { return mThighLength + mCalfLength; }
    f32 hipHeight() const { return bind(rig::THIGH_L).y; }

    // Model-space rotations and positions of every joint (by index) for a pose.
    void forward(const MotionRotations& rotations, const RkVec3& pelvisShift, std::vector<RkQuat>& rotation,
                 std::vector<RkVec3>& position) const;
    // Sets the thigh, calf and foot rotations of leg `side` so that its ankle reaches `ankle`
    // and the foot takes `foot` (both in the unit's space); a target out of reach is taken
    // along the same line at the leg's reach. Returns how far the ankle ends from the target.
    f32 solveLeg(u32 side, const RkVec3& ankle, const RkQuat& foot, const RkVec3& pelvisShift,
                 MotionRotations& rotations) const;

private:
    std::vector<ModelSourceJoint> mJoints;
    s32 mIndex[256];
    f32 mThighLength = 0, mCalfLength = 0;
};
