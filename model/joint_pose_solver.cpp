#include "model/joint_pose_solver.h"

#include <algorithm>

#include "model/joint_solver_kinds.h"
#include "model/joint_solvers.h"
#include "model/motion_sampler.h"

namespace {

using Joint = uModel::Joint;

constexpr u32 kAttrRotInverse = 1u << 3;
// How far a look-at turns at most, and the share of an arm's turn a clavicle takes.
constexpr f32 kLookLimit = 1.4f;
constexpr f32 kClavicleShare = 0.25f;
constexpr f32 kClavicleLimit = 0.35f;

RkQuat partOf(const RkQuat& turn, f32 share) { return rkSlerp({}, turn, share); }

// The pose in the unit's space, kept up to date as the solvers turn joints.
class Pose {
public:
    // `posed` becomes a copy of `joints` and takes every change; the waist (the root joints)
    // sinks by `waistDrop` first.
    Pose(const std::vector<Joint>& joints, const rModel& model, f32 waistDrop, const std::vector<u8>* translated,
         std::vector<Joint>& posed)
        : mJoints(posed), mModel(model), mTranslated(translated), mRotation(joints.size()), mMatrix(joints.size())
    {
        posed = joints;
        for (Joint& j : posed)
            if (j.mParent == mod::kNoJoint)
                j.mTrans.y -= waistDrop;
        refresh(0);
    }

    u32 count() const { return u32(mJoints.size()); }
    Joint& joint(u32 i) { return mJoints[i]; }
    const RkQuat& rotation(u32 i) const { return mRotation[i]; }
    RkVec3 position(u32 i) const { return mMatrix[i].translation(); }

    // Whether a motion gave joint i its translation (a target to take).
    bool given(u32 i) const { return !mTranslated || (i < mTranslated->size() && (*mTranslated)[i]); }

    // The index of the joint `offset` numbers after joint i, or -1.
    s32 chain(u32 i, u32 offset) const
    {
        const u32 number = u32(mJoints[i].mNo) + offset;
        const u8 index = mModel.jointIndex(number);
        return index < mJoints.size() ? s32(index) : -1;
    }

    // Turns joint i about itself by `turn` in the unit's space.
    void turn(u32 i, const RkQuat& turn)
    {
        const RkQuat parent = parentRotation(i);
        Joint& j = mJoints[i];
        j.mQuat = rkNormalize(j.mQuat * parent * turn * rkConjugate(parent));
        refresh(i);
    }
    // Gives joint i this rotation in the unit's space.
    void setRotation(u32 i, const RkQuat& rotation) { turn(i, rkConjugate(mRotation[i]) * rotation); }

    // A target joint's point (its translation, in the unit's space); the joint goes back to its
    // bone offset.
    RkVec3 takeTarget(u32 i)
    {
        Joint& j = mJoints[i];
        const RkVec3 target = j.mTrans;
        j.mTrans = j.mOffset;
        refresh(i);
        return target;
    }

    // An aiming target's point: its direction (translation) times its distance (mLength) from
    // `from`; the joint goes back to its bone offset.
    RkVec3 takeAim(u32 i, const RkVec3& from)
    {
        Joint& j = mJoints[i];
        const RkVec3 target = from + rkNormalize(j.mTrans) * j.mLength;
        j.mTrans = j.mOffset;
        refresh(i);
        return target;
    }

    void refresh(u32 from)
    {
        for (u32 i = from; i < mJoints.size(); ++i) {
            const Joint& j = mJoints[i];
            const bool root = j.mParent >= i;
            mRotation[i] = root ? j.mQuat : j.mQuat * mRotation[j.mParent];
            mMatrix[i] = root ? j.poseMatrix() : j.poseMatrix() * mMatrix[j.mParent];
        }
    }

private:
    RkQuat parentRotation(u32 i) const
    {
        const u8 p = mJoints[i].mParent;
        return p < i ? mRotation[p] : RkQuat{};
    }

    std::vector<Joint>& mJoints;
    const rModel& mModel;
    const std::vector<u8>* mTranslated;
    std::vector<RkQuat> mRotation;
    std::vector<RkMatrix44> mMatrix;
};

// Upper and middle turned so that `end` reaches the target; with `keepEnd` the end joint keeps
// the rotation it had in the unit's space before.
void twoBone(Pose& pose, u32 upper, u32 middle, u32 end, const RkVec3& target, const RkVec3& pole, bool keepEnd)
{
    const RkQuat endRotation = pose.rotation(end);
    const solve::TwoBone r =
        solve::twoBone(pose.position(upper), pose.position(middle), pose.position(end), target, pole);
    pose.turn(upper, r.upper);
    pose.turn(middle, r.lower);
    if (keepEnd)
        pose.setRotation(end, endRotation);
}

// The foot turned so that its up axis (as the motion had it) lies along the plane's normal.
void footOnPlane(Pose& pose, u32 foot, const RkVec3& motionUp, const RkVec4& plane)
{
    pose.turn(foot, solve::arc(motionUp, plane.xyz()));
}

struct Chain {
    s32 at[4] = {-1, -1, -1, -1};
    bool complete(u32 n) const
    {
        for (u32 i = 0; i < n; ++i)
            if (at[i] < 0)
                return false;
        return true;
    }
    u32 operator[](u32 i) const { return u32(at[i]); }
};

Chain chainOf(const Pose& pose, u32 i, u32 length)
{
    Chain c;
    c.at[0] = s32(i);
    for (u32 k = 1; k < length; ++k)
        c.at[k] = pose.chain(i, k);
    return c;
}

// The chain of `length` joints from i whose joint `target` holds a target a motion gave; else
// an incomplete one.
Chain targetChain(const Pose& pose, u32 i, u32 length, u32 target)
{
    Chain c = chainOf(pose, i, length);
    if (c.at[target] >= 0 && !pose.given(u32(c.at[target])))
        c.at[target] = -1;
    return c;
}

// A leg: thigh, calf, foot; the foot's target point (which `anklePoint` may move), the knee
// toward the front and a little outward.
void leg(Pose& pose, const Chain& c, RkVec3 ankle, f32 side, const JointSolverSettings& s)
{
    const RkQuat footRotation = pose.rotation(c[2]);
    if (s.ankleAdjust)
        ankle = solve::keepAbovePlane(ankle, s.basePlane, s.heelHeight);
    twoBone(pose, c[0], c[1], c[2], ankle, {0.15f * side, 0, 1}, true);
    if (s.footAdjust)
        footOnPlane(pose, c[2], rkRotate({0, 1, 0}, footRotation), s.basePlane);
}

void runSolver(Pose& pose, u32 i, const JointSolverKind& k, const JointSolverSettings& s)
{
    using M = JointSolverMethod;
    switch (k.method) {
    // Legs without a target from the motion keep their feet where the pose puts them, still
    // held above the plane.
    case M::LegOnPlane: {
        const Chain c = chainOf(pose, i, 3);
        if (c.complete(3))
            leg(pose, c, pose.given(c[2]) ? pose.takeTarget(c[2]) : pose.position(c[2]), k.arg0, s);
        break;
    }
    case M::LegAndToeOnPlane: {
        const Chain c = chainOf(pose, i, 4);
        if (!c.complete(4))
            break;
        // The foot keeps the direction the motion gives it: the ankle goes where the toe's
        // target less the foot.
        const RkVec3 toe = pose.given(c[3]) ? pose.takeTarget(c[3]) : pose.position(c[3]);
        const RkVec3 footVector = pose.position(c[3]) - pose.position(c[2]);
        leg(pose, c, toe - footVector, k.arg0, s);
        break;
    }
    case M::TwoBoneToEnd:
    case M::TwoBoneToAim: {
        const Chain c = targetChain(pose, i, 3, 2);
        if (!c.complete(3))
            break;
        const RkVec3 pole = k.method == M::TwoBoneToEnd ? RkVec3{f32(k.arg0), 0, f32(k.arg1)}
                                                        : RkVec3{f32(k.arg0), 0, -1};
        const RkVec3 target =
            k.method == M::TwoBoneToEnd ? pose.takeTarget(c[2]) : pose.takeAim(c[2], pose.position(i));
        twoBone(pose, c[0], c[1], c[2], target, pole, k.flag);
        break;
    }
    case M::TwoBoneAxisBend: {
        const Chain c = targetChain(pose, i, 3, 2);
        if (c.complete(3))
            twoBone(pose, c[0], c[1], c[2], pose.takeTarget(c[2]),
                    rkRotate(solve::kindAxis(k.kind), pose.rotation(i)), false);
        break;
    }
    case M::ThreeBoneToEnd:
    case M::ThreeBoneToAim: {
        const Chain c = targetChain(pose, i, 4, 3);
        if (!c.complete(4))
            break;
        const RkVec3 target =
            k.method == M::ThreeBoneToEnd ? pose.takeTarget(c[3]) : pose.takeAim(c[3], pose.position(i));
        // The clavicle takes a share of the turn toward the target, within a limit.
        const RkVec3 at = pose.position(i), reach = pose.position(c[3]) - at;
        const RkQuat share = partOf(solve::arc(reach, target - at), kClavicleShare);
        pose.turn(i, solve::limitedArc(reach, rkRotate(reach, share), kClavicleLimit));
        twoBone(pose, c[1], c[2], c[3], target, {f32(k.arg0), 0, -1}, false);
        break;
    }
    case M::LookAt: {
        const Chain c = targetChain(pose, i, 3, 2);
        if (!c.complete(3))
            break;
        const RkVec3 target = pose.takeAim(c[2], pose.position(i));
        const RkVec3 forward{0, 0, f32(k.arg0)};
        // With the flag the joint takes half the turn and the next joint the rest.
        const u32 last = k.flag ? c[1] : i;
        const RkQuat whole = solve::limitedArc(rkRotate(forward, pose.rotation(last)),
                                               target - pose.position(last), kLookLimit);
        if (k.flag) {
            pose.turn(i, partOf(whole, 0.5f));
            pose.turn(c[1], solve::limitedArc(rkRotate(forward, pose.rotation(c[1])), target - pose.position(c[1]),
                                              kLookLimit / 2));
        } else {
            pose.turn(i, whole);
        }
        break;
    }
    case M::TwistHelper: {
        // 23-28 follow half the twist of their first child, 35-40 half that of their parent.
        const RkVec3 axis = solve::kindAxis(k.kind);
        s32 source = -1;
        if (k.kind >= 35) {
            source = pose.joint(i).mParent < i ? s32(pose.joint(i).mParent) : -1;
        } else {
            for (u32 c = i + 1; c < pose.count() && source < 0; ++c)
                if (pose.joint(c).mParent == i)
                    source = s32(c);
        }
        if (source < 0)
            break;
        Joint& j = pose.joint(i);
        j.mQuat = rkNormalize(partOf(solve::twistAbout(pose.joint(u32(source)).mQuat, axis), 0.5f) * j.mQuat);
        pose.refresh(i);
        break;
    }
    case M::MirrorJoint: {
        Joint& j = pose.joint(i);
        if (j.mSymmetry >= pose.count() || j.mSymmetry == i)
            break;
        const RkQuat& q = pose.joint(j.mSymmetry).mQuat;
        // Mirrored across the unit's centre plane (x = 0).
        j.mQuat = k.arg0 < 0 ? RkQuat{q.x, -q.y, -q.z, q.w} : q;
        pose.refresh(i);
        break;
    }
    default:
        break;
    }
}

} // namespace

void solveJoints(const std::vector<Joint>& joints, const rModel& model, const JointSolverSettings& settings,
                 std::vector<Joint>& posed, std::vector<RkVec3>& positions)
{
    Pose pose(joints, model, settings.waistDrop, settings.translated, posed);
    for (u32 i = 0; i < pose.count(); ++i) {
        Joint& j = pose.joint(i);
        if (j.mType != 0)
            if (const JointSolverKind* k = jointSolverKind(j.mType))
                runSolver(pose, i, *k, settings);
        if ((j.mAttr & kAttrRotInverse) && j.mParent < i) {
            const RkQuat toward = rkConjugate(pose.joint(j.mParent).mQuat) * j.mQuat;
            j.mQuat = rkNlerp(j.mQuat, toward, settings.rotInverseWeight);
            pose.refresh(i);
        }
    }
    positions.resize(pose.count());
    for (u32 i = 0; i < pose.count(); ++i)
        positions[i] = pose.position(i);
}
