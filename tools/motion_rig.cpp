/*
 * Holds a skeleton's joints for posing legs. `build` copies the joints, maps joint numbers to
 * indices and checks that the pelvis and both legs exist. It then takes the thigh and calf lengths
 * from the left leg's bind positions. `forward` composes local rotations down the hierarchy into
 * model rotations and positions. `solveLeg` calls `forward` to find the hip, then bends the thigh
 * and calf with a two-bone solve so the ankle reaches its target.
 */
#include "tools/motion_rig.h"

#include <algorithm>
#include <cmath>
#include <string>

// Rotations about the y, x and z axes; `degrees` converts degrees to radians.
RkQuat rig::yaw(f32 radians) { return rkQuatAxisAngle({0, 1, 0}, radians); }
RkQuat rig::pitch(f32 radians) { return rkQuatAxisAngle({1, 0, 0}, radians); }
RkQuat rig::roll(f32 radians) { return rkQuatAxisAngle({0, 0, 1}, radians); }
f32 rig::degrees(f32 d) { return d * kRkPi / 180; }

namespace {

RkQuat rotationOf(const MotionRotations& r, u8 number)
{
    const auto it = r.find(number);
    // A joint with no entry in the map is taken to be at rest.
    return it == r.end() ? RkQuat::identity() : it->second;
}

// The rotation taking the frame (axis a, with `pole` as near its second axis as it goes) to
// the frame (axis b, `poleB`).
RkQuat frameRotation(const RkVec3& a, const RkVec3& poleA, const RkVec3& b, const RkVec3& poleB)
{
    auto frame = [](const RkVec3& axis, const RkVec3& pole) {
        const RkVec3 x = rkNormalize(axis);
        RkVec3 y = pole - x * rkDot(pole, x);
        if (rkLength(y) < 1e-6f)
            y = std::fabs(x.y) < 0.9f ? RkVec3{0, 1, 0} - x * x.y : RkVec3{1, 0, 0} - x * x.x;
        y = rkNormalize(y);
        RkMatrix44 m = RkMatrix44::identity();
        m.setRow(0, RkVec4(x, 0));
        m.setRow(1, RkVec4(y, 0));
        m.setRow(2, RkVec4(rkCross(x, y), 0));
        return m;
    };
    // Rows of A map to rows of B: R = A^T B.
    const RkMatrix44 from = frame(a, poleA), to = frame(b, poleB);
    RkMatrix44 r = RkMatrix44::identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            f32 sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += from.m[k][i] * to.m[k][j];
            r.m[i][j] = sum;
        }
    return rkQuatFromMatrix(r);
}

} // namespace

bool MotionRig::build(const std::vector<ModelSourceJoint>& joints, std::string& error)
{
    mJoints = joints;
    // Numbers absent from `joints` stay -1 and are treated as missing.
    std::fill(std::begin(mIndex), std::end(mIndex), -1);
    for (size_t i = 0; i < joints.size(); ++i)
        mIndex[joints[i].number] = s32(i);
    for (u8 number : {rig::PELVIS, rig::THIGH_L, rig::CALF_L, rig::FOOT_L, rig::THIGH_R, rig::CALF_R, rig::FOOT_R})
        if (!has(number)) {
            error = "the skeleton has no joint numbered " + std::to_string(number);
            return false;
        }
    // Both legs are given the left leg's lengths.
    mThighLength = rkDistance(bind(rig::CALF_L), bind(rig::THIGH_L));
    mCalfLength = rkDistance(bind(rig::FOOT_L), bind(rig::CALF_L));
    return true;
}

RkVec3 MotionRig::offset(u8 number) const
{
    if (!has(number))
        return {};
    const ModelSourceJoint& j = mJoints[u32(mIndex[number])];
    // The offset is relative to the parent; a root's offset is its absolute position.
    return j.parent < 0 ? j.position : j.position - mJoints[u32(j.parent)].position;
}

void MotionRig::forward(const MotionRotations& rotations, const RkVec3& pelvisShift, std::vector<RkQuat>& rotation,
                        std::vector<RkVec3>& position) const
{
    rotation.assign(mJoints.size(), RkQuat::identity());
    position.assign(mJoints.size(), RkVec3{});
    // `rotation[p]` and `position[p]` are read while filling joint i, so each parent must come
    // before its children in `mJoints`.
    for (size_t i = 0; i < mJoints.size(); ++i) {
        const ModelSourceJoint& j = mJoints[i];
        const RkQuat local = rotationOf(rotations, j.number);
        if (j.parent < 0) {
            rotation[i] = local;
            // `pelvisShift` moves the pelvis only when it is a root; its children follow through
            // their parent's position.
            position[i] = j.position + (j.number == rig::PELVIS ? pelvisShift : RkVec3{});
            continue;
        }
        const u32 p = u32(j.parent);
        rotation[i] = local * rotation[p];
        position[i] = position[p] + rkRotate(j.position - mJoints[p].position, rotation[p]);
    }
}

f32 MotionRig::solveLeg(u32 side, const RkVec3& ankle, const RkQuat& foot, const RkVec3& pelvisShift,
                        MotionRotations& rotations) const
{
    const u8 thigh = rig::side(rig::THIGH_L, side), calf = rig::side(rig::CALF_L, side),
             footNo = rig::side(rig::FOOT_L, side);
    // Erasing the leg's own rotations makes the hip position and parent rotation depend only on
    // the rest of the pose.
    rotations.erase(thigh);
    rotations.erase(calf);
    rotations.erase(footNo);
    std::vector<RkQuat> rotation;
    std::vector<RkVec3> position;
    forward(rotations, pelvisShift, rotation, position);
    const u32 t = u32(index(thigh));
    const RkVec3 hip = position[t];
    const RkQuat parent = rotation[u32(mJoints[t].parent >= 0 ? mJoints[t].parent : 0)];
    const f32 l1 = mThighLength, l2 = mCalfLength;

    RkVec3 toTarget = ankle - hip;
    f32 d = rkLength(toTarget);
    // With the target at the hip itself, the leg points straight down.
    const RkVec3 dir = d > 1e-6f ? toTarget / d : RkVec3{0, -1, 0};
    // Keeps d within reach. For example, with l1 = 0.45, l2 = 0.43 and a target 1.0 away, d
    // becomes 0.88 × 0.9999, and the leg stops just short of straight.
    d = std::clamp(d, std::fabs(l1 - l2) + 1e-4f, (l1 + l2) * 0.9999f);
    const RkVec3 reached = hip + dir * d;
    // The knee bends toward the pelvis's forward direction.
    const RkVec3 forwardDir = rkRotate({0, 0, 1}, rotation[u32(index(rig::PELVIS))]);
    RkVec3 pole = forwardDir - dir * rkDot(forwardDir, dir);
    pole = rkLength(pole) > 1e-6f ? rkNormalize(pole) : RkVec3{0, 0, 1};
    // Law of cosines for the hip angle in the triangle of the thigh, the calf and d.
    const f32 cosHip = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f);
    const RkVec3 knee = hip + dir * (l1 * cosHip) + pole * (l1 * std::sqrt(1 - cosHip * cosHip));

    const RkVec3 bindThigh = bind(calf) - bind(thigh), bindCalf = bind(footNo) - bind(calf);
    const RkQuat thighModel = frameRotation(bindThigh, {0, 0, 1}, knee - hip, pole);
    const RkQuat calfModel = frameRotation(bindCalf, {0, 0, 1}, reached - knee, pole);
    // Model rotations become local by removing the parent's: local = model × conj(parent). The
    // foot's requested model rotation is made local to the calf in the same way.
    rotations[thigh] = rkNormalize(thighModel * rkConjugate(parent));
    rotations[calf] = rkNormalize(calfModel * rkConjugate(thighModel));
    rotations[footNo] = rkNormalize(foot * rkConjugate(calfModel));
    // The miss is zero when the target was in reach; otherwise it is how far the clamp left the
    // ankle short.
    return rkDistance(reached, ankle);
}
