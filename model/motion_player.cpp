/*
 * Plays motions from up to kLists motion lists in a set of slots and poses a model's joints from
 * them. play looks a motion up by number, starts it in a slot and binds its joint tracks to the
 * model's joints; binding also sets joint kinds, and kinds listed in chainOf claim the joints
 * numbered after them. Each step prepare must run before pose: it snapshots the current joints as
 * a slot's kept pose when the slot has just started and blending in, then advances every slot.
 * pose resets joints from the model's rest pose when slot 0 plays and pulls each bound channel
 * toward its sample, slot 0 wholly and later slots by weight; the root channels are blended the
 * same way by blendRoots.
 */
#include "model/motion_player.h"

#include <algorithm>

#include "model/motion_resources.h"
#include "resource/resource_system.h"

namespace {

// The joints a solver kind claims: the offset from its own number and the kind each is given.
struct Claim {
    u8 offset;
    u8 kind;
};
// Example: kind 3 gives the joint one number above kind 2, two above kind 19 and three above kind
// 2.
struct ChainShape {
    Claim claims[3];
    u32 count;
};

ChainShape chainOf(u8 kind)
{
    switch (kind) {
    case 3:
    case 4: return {{{1, 2}, {2, 19}, {3, 2}}, 3};
    case 7: case 8: case 9: case 10:
    case 29: case 30: case 31: case 32: case 33: case 34:
    case 41: return {{{1, 2}, {2, 19}}, 2};
    case 5: case 6: case 17: case 18: case 21: case 22: return {{{1, 2}, {2, 20}}, 2};
    case 11: case 12: case 13: case 14: return {{{1, 2}, {2, 2}, {3, 19}}, 3};
    case 15:
    case 16: return {{{1, 2}, {2, 2}, {3, 20}}, 3};
    default: return {{}, 0};
    }
}

RkVec3 lerp(const RkVec3& a, const RkVec3& b, f32 t) { return rkLerp(a, b, t); }

// The solver joint that aims through a kind 20 joint: the one two numbers before it of kinds
// 5, 6, 17, 18, 21, 22 or three before of kinds 15, 16; -1 when there is none.
s32 aimSolverOf(const std::vector<uModel::Joint>& joints, const rModel& model, u32 joint)
{
    const u32 number = joints[joint].mNo;
    for (u32 back : {2u, 3u}) {
        if (number < back)
            continue;
        const u8 i = model.jointIndex(number - back);
        // jointIndex gives an index at or beyond the joint count for a number the model lacks.
        if (i >= joints.size())
            continue;
        const ChainShape c = chainOf(joints[i].mType);
        if (c.count == back && c.claims[back - 1].kind == 20)
            return s32(i);
    }
    return -1;
}

// The channels of one joint as the slots build them.
struct Channels {
    RkQuat quat;
    RkVec3 scale{1, 1, 1};
    RkVec3 trans;  // for an aiming target: the direction
    f32 length = 0; // for an aiming target: the distance
    bool aim = false;
};

// Moves one channel of the joint `w` of the way toward the sample; w = 1 replaces it. Length is
// blended only for an aiming target.
void pull(uModel::Joint& j, u8 channel, const Channels& sample, f32 w)
{
    switch (channel) {
    case lmt::CH_ROTATION: j.mQuat = rkNlerp(j.mQuat, sample.quat, w); break;
    case lmt::CH_TRANSLATION:
        j.mTrans = lerp(j.mTrans, sample.trans, w);
        if (sample.aim)
            j.mLength += (sample.length - j.mLength) * w;
        break;
    case lmt::CH_SCALE: j.mScale = lerp(j.mScale, sample.scale, w); break;
    default: break;
    }
}

// The sample of one bound track, pulled toward the kept pose while the slot blends in. With
// `aimFrom` the translation is a point taken as the direction and distance from there.
Channels sampleBinding(uModel::Motion& slot, const uModel::Motion::Binding& b, f32 frame, const RkVec3* aimFrom)
{
    Channels c;
    const MotionTrack& t = slot.track(b.track);
    if (b.channel == lmt::CH_ROTATION)
        c.quat = rkSampleMotionRotation(t, frame, slot.cursor(b.track));
    else if (b.channel == lmt::CH_TRANSLATION)
        c.trans = rkSampleMotionVector(t, frame, slot.cursor(b.track));
    else
        c.scale = rkSampleMotionVector(t, frame, slot.cursor(b.track));
    if (aimFrom && b.channel == lmt::CH_TRANSLATION) {
        const RkVec3 toward = c.trans - *aimFrom;
        c.aim = true;
        c.length = rkLength(toward);
        c.trans = rkNormalize(toward);
    }
    const f32 w = slot.interWeight();
    // The kept pose is empty when the slot did not blend in, so this blend is skipped then.
    if (w > 0 && b.joint < slot.keptPose().size()) {
        const uModel::Motion::KeptPose& k = slot.keptPose()[b.joint];
        c.quat = rkNlerp(c.quat, k.quat, w);
        c.trans = lerp(c.trans, k.trans, w);
        c.scale = lerp(c.scale, k.scale, w);
        c.length += (k.length - c.length) * w;
    }
    return c;
}

} // namespace

// One slot always exists, so pose can read mSlots[0]; setSlotCount keeps at least one too.
MotionPlayer::MotionPlayer() { mSlots.resize(1); }

MotionPlayer::~MotionPlayer()
{
    // Holding null releases each list held.
    for (rMotionList*& list : mLists)
        rkHoldResource(list, static_cast<rMotionList*>(nullptr));
}

void MotionPlayer::setList(u32 index, rMotionList* list)
{
    if (index < kLists)
        rkHoldResource(mLists[index], list);
}

void MotionPlayer::setSlotCount(u32 count, uModel* owner)
{
    count = rkClamp<u32>(count, 1, kMaxSlots);
    // Cleared before resizing so each slot starts fresh, then told its owner and number.
    mSlots.clear();
    mSlots.resize(count);
    for (u32 i = 0; i < count; ++i)
        mSlots[i].setOwner(owner, i);
}

void MotionPlayer::clearSlots()
{
    for (uModel::Motion& s : mSlots)
        s.clear();
    mTranslated.clear();
}

bool MotionPlayer::play(u32 index, s16 number, std::vector<uModel::Joint>& joints, const rModel& model)
{
    if (index >= mSlots.size())
        return false;
    uModel::Motion& slot = mSlots[index];
    // Bits 8-11 of the number pick the list and the low 8 bits the motion; for example 0x0203 is
    // motion 3 of list 2. The slot is started even when no motion is found.
    const rMotionList* list = number >= 0 ? mLists[u32(number) >> 8 & 0xF] : nullptr;
    const MotionData* motion = list && list->isReady() ? list->motion(u32(number) & 0xFF) : nullptr;
    slot.start(motion, number);
    if (!motion)
        return false;
    bind(slot, joints, model);
    return true;
}

void MotionPlayer::bind(uModel::Motion& slot, std::vector<uModel::Joint>& joints, const rModel& model)
{
    struct Solver {
        u8 kind;
        u32 number;
        u8 joint;
    };
    // Tracks are bound first and chains claimed afterwards, so a claim can change the weights of
    // bindings whose tracks come later in the motion.
    std::vector<Solver> solvers;
    const MotionData& m = *slot.data();
    for (u32 i = 0; i < m.tracks.size(); ++i) {
        const MotionTrack& t = m.tracks[i];
        if (t.channel > lmt::CH_SCALE)
            continue; // root channels belong to the slot
        const u8 joint = model.jointIndex(t.joint);
        if (joint >= joints.size())
            continue; // the model lacks it
        slot.bindings().push_back({i, joint, t.channel, t.weight});
        // Any kind other than kKeepKind is written to the joint and also listed as a possible
        // solver.
        if (t.kind != lmt::kKeepKind) {
            joints[joint].mType = t.kind;
            solvers.push_back({t.kind, t.joint, joint});
        }
    }
    for (const Solver& s : solvers) {
        // A solver's chain takes the weight of the solver joint's translation binding (the last,
        // if several), or 1 without one.
        f32 weight = 1;
        for (const uModel::Motion::Binding& b : slot.bindings())
            if (b.joint == s.joint && b.channel == lmt::CH_TRANSLATION)
                weight = b.weight;
        claimChain(s.kind, s.number, weight, slot, joints, model);
    }
}

void MotionPlayer::claimChain(u8 kind, u32 number, f32 weight, uModel::Motion& slot, std::vector<uModel::Joint>& joints,
                              const rModel& model)
{
    const ChainShape chain = chainOf(kind);
    for (u32 c = 0; c < chain.count; ++c) {
        const u32 claimed = number + chain.claims[c].offset;
        // Claimed numbers past 255 are skipped.
        if (claimed > 255)
            continue;
        const u8 joint = model.jointIndex(claimed);
        if (joint >= joints.size())
            continue;
        joints[joint].mType = chain.claims[c].kind;
        // Rotation and translation bindings of a claimed joint take the solver's weight; its scale
        // binding keeps its own.
        for (uModel::Motion::Binding& b : slot.bindings())
            if (b.joint == joint && (b.channel == lmt::CH_ROTATION || b.channel == lmt::CH_TRANSLATION))
                b.weight = weight;
    }
}

void MotionPlayer::prepare(f32 step, const std::vector<uModel::Joint>& joints)
{
    for (uModel::Motion& slot : mSlots) {
        // The started flag is consumed once, so the snapshot is of the joints as the previous
        // motion left them, before this slot's first pose.
        if (slot.mState & uModel::Motion::STATE_STARTED) {
            slot.mState &= ~uModel::Motion::STATE_STARTED;
            std::vector<uModel::Motion::KeptPose>& kept = slot.keptPose();
            kept.clear();
            if (slot.interWeight() > 0)
                for (const uModel::Joint& j : joints)
                    kept.push_back({j.mQuat, j.mScale, j.mTrans, j.mLength});
        }
        slot.advance(step);
    }
}

namespace {

// The slots' root channels mixed as joint channels are: slot 0 whole, each later one over what
// came before by its weight.
template <class RootOf>
void blendRoots(std::vector<uModel::Motion>& slots, RkVec3& trans, RkQuat& quat, RootOf rootOf)
{
    // Starting from zero and the identity, slot 0 at weight 1 replaces them. Example: slot 0 root
    // (2, 0, 0) and slot 1 (0, 0, 0) at weight 0.25 give (1.5, 0, 0).
    trans = {};
    quat = RkQuat::identity();
    for (u32 i = 0; i < slots.size(); ++i) {
        uModel::Motion& slot = slots[i];
        if (!slot.playing())
            continue;
        RkVec3 t;
        RkQuat q;
        rootOf(slot, t, q);
        const f32 w = i == 0 ? 1.0f : slot.weight();
        trans = lerp(trans, t, w);
        quat = rkNlerp(quat, q, w);
    }
}

} // namespace

void MotionPlayer::takeRootChange(RkVec3& trans, RkQuat& quat)
{
    // Uses each slot's takeRootChange rather than the stored values that rootValues reads.
    blendRoots(mSlots, trans, quat, [](uModel::Motion& slot, RkVec3& t, RkQuat& q) { slot.takeRootChange(t, q); });
}

void MotionPlayer::rootValues(RkVec3& trans, RkQuat& quat)
{
    blendRoots(mSlots, trans, quat, [](uModel::Motion& slot, RkVec3& t, RkQuat& q) {
        t = slot.rootTranslation();
        q = slot.rootRotation();
    });
}

void MotionPlayer::pose(std::vector<uModel::Joint>& joints, const rModel& model, const std::vector<RkVec3>& origins)
{
    // With ATTR_ROOT_ONLY on slot 0 the joints are left as they are.
    if (mSlots[0].mAttr & uModel::Motion::ATTR_ROOT_ONLY)
        return;
    // Where each binding's aiming target is measured from (null: not an aiming target).
    const auto aimFrom = [&](const uModel::Motion::Binding& b) -> const RkVec3* {
        // Only translation bindings of kind 20 joints whose aiming solver has an entry in
        // `origins` (indexed by joint) are aimed.
        if (b.channel != lmt::CH_TRANSLATION || joints[b.joint].mType != 20)
            return nullptr;
        const s32 solver = aimSolverOf(joints, model, b.joint);
        return solver >= 0 && u32(solver) < origins.size() ? &origins[u32(solver)] : nullptr;
    };
    mTranslated.resize(joints.size(), 0);
    bool aimed = false;
    for (u32 i = 0; i < mSlots.size(); ++i) {
        uModel::Motion& slot = mSlots[i];
        if (!slot.playing())
            continue;
        const f32 frame = slot.sampleFrame();
        // Joints are reset only while slot 0 plays; otherwise later slots pull from the pose as
        // last left.
        if (i == 0) {
            // Every channel starts from its rest value, or from the kept pose while blending in.
            const f32 w = slot.interWeight();
            std::fill(mTranslated.begin(), mTranslated.end(), 0);
            // Bounded by both counts so neither the joints nor the model's rest joints are read
            // past their end.
            for (u32 j = 0; j < joints.size() && j < model.joints().size(); ++j) {
                uModel::Joint& joint = joints[j];
                joint.mQuat = rkQuatFromMatrix(model.joints()[j].local);
                joint.mTrans = joint.mOffset;
                joint.mScale = {1, 1, 1};
                joint.mLength = model.joints()[j].length;
                if (w > 0 && j < slot.keptPose().size()) {
                    const uModel::Motion::KeptPose& k = slot.keptPose()[j];
                    joint.mQuat = rkNlerp(joint.mQuat, k.quat, w);
                    joint.mTrans = lerp(joint.mTrans, k.trans, w);
                    joint.mScale = lerp(joint.mScale, k.scale, w);
                    joint.mLength += (k.length - joint.mLength) * w;
                }
            }
        }
        for (const uModel::Motion::Binding& b : slot.bindings()) {
            const RkVec3* from = aimFrom(b);
            aimed |= from != nullptr;
            if (b.channel == lmt::CH_TRANSLATION)
                mTranslated[b.joint] = 1;
            // Example: binding weight 0.5 in a slot of weight 0.5 moves the joint a quarter of the
            // way.
            pull(joints[b.joint], b.channel, sampleBinding(slot, b, frame, from), i == 0 ? 1.0f : b.weight * slot.weight());
        }
    }
    // Aimed translations are unit directions, but blending them shortens them, so every kind 20
    // joint is made unit length again.
    if (aimed)
        for (uModel::Joint& j : joints)
            if (j.mType == 20)
                j.mTrans = rkNormalize(j.mTrans);
}
