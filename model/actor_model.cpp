/*
 * Drives an actor model each frame: move first tries to start a pending montage motion, then holds
 * the listed joints to the parent, runs the base model's move and calls the emitter hook.
 * setMontage, setMontageNo and move share the montage state: the setters only record a list or
 * number and raise mMontageChanged, and move plays it once a model is present. updateLocalMatrix
 * shifts the model by mOffsetPos only while the base builds its matrix. addProperties publishes
 * these members and routes the montage ones through the setters, so edits mark the change.
 */
#include "model/actor_model.h"

#include <algorithm>

#include "foundation/property.h"
#include "model/motion_resources.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(uActorModel, uModel)
RK_REGISTER_CLASS(uActorModel::Constraint, RkObject)
RK_REGISTER_CLASS(uActorModel::EffectEmitter, RkObject)

namespace {

// Downcast used by the property accessors below, which are handed the owning object as RkObject.
uActorModel* self(RkObject* o) { return static_cast<uActorModel*>(o); }

} // namespace

void uActorModel::Constraint::addProperties(RkPropertyList& list)
{
    list.add("mParentJntNo", RK_PT_S32, &mParentJntNo, this);
    list.add("mJntNo", RK_PT_S32, &mJntNo, this);
}

void uActorModel::EffectEmitter::addProperties(RkPropertyList& list)
{
    list.add("mEmitFlag", RK_PT_BOOL, &mEmitFlag, this);
    // Read-only and not saved: the getter hands out the raw pointer, and the setter is nullptr, so
    // the list cannot be changed through properties.
    list.addAccessor(
        "mpSetDataList", rkResourcePropertyType(), RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) { *static_cast<cResource**>(out) = static_cast<EffectEmitter*>(o)->mpSetDataList; },
        nullptr);
    list.add("mGeneratorMode", RK_PT_U32, &mGeneratorMode, this);
    list.add("mMoveLine", RK_PT_U32, &mMoveLine, this);
    list.add("mControlFlag", RK_PT_U32, &mControlFlag, this);
    list.add("mPosType", RK_PT_U32, &mPosType, this);
    list.add("mDirType", RK_PT_U32, &mDirType, this);
    list.add("mEndType", RK_PT_U32, &mEndType, this);
    list.add("mJointNo", RK_PT_S32, &mJointNo, this);
    list.add("mJointOfs", RK_PT_VECTOR3, &mJointOfs, this);
    list.add("mDir", RK_PT_VECTOR3, &mDir, this);
    list.add("mGroupNo", RK_PT_U32, &mGroupNo, this);
    list.add("mMaterialNo", RK_PT_U32, &mMaterialNo, this);
    list.add("mLoopFrame", RK_PT_F32, &mLoopFrame, this);
    list.add("mGenLoopFrame", RK_PT_F32, &mGenLoopFrame, this);
    list.add("mShowAxis", RK_PT_BOOL, &mShowAxis, this);
    list.add("mAxisLength", RK_PT_F32, &mAxisLength, this);
}

void uActorModel::setMontage(rMotionList* list)
{
    // Slot kMontageList (15) is the one montage() reads back.
    setMotionList(kMontageList, list);
    mMontageChanged = true; // the number plays again from the new list
}

void uActorModel::setMontageNo(s32 number)
{
    mMontageNo = number;
    // Raised even when the number is unchanged, so setting the same number again plays that motion
    // again.
    mMontageChanged = true;
}

void uActorModel::move()
{
    // A number waits until the model and the montage are there to play it.
    if ((mMontageChanged || mMontageNo != mPlayedMontageNo) && model()) {
        // done stays false when the motion cannot start, which leaves both flags as they are so
        // the next move tries again.
        bool done = false;
        if (mMontageNo < 0) {
            // A motion number of -1 is passed for slot 0, and this counts as done whatever the
            // call returns.
            playMotion(0, -1);
            done = true;
        } else if (mMontageNo < 256 && montage()) {
            // The list number goes in the high byte: list 15 and number 3 give 15 x 256 + 3 =
            // 3843, which fits in s16.
            done = playMotion(0, s16(kMontageList * 256 + u32(mMontageNo)));
        }
        if (done) {
            mPlayedMontageNo = mMontageNo;
            mMontageChanged = false;
        }
    }
    // Constraints are refreshed before the base move, and the emitter hook runs after it.
    updateConstraints();
    uModel::move();
    moveEffectEmitters();
}

void uActorModel::updateLocalMatrix()
{
    // The offset moves the model, not the unit: mPos is put back at once.
    const RkVec3 pos = mPos;
    // Rotating the offset by mQuat makes it follow the unit's own axes: an offset of (0, 0, 1)
    // under a 90-degree turn about y becomes (1, 0, 0).
    mPos += rkRotate(mOffsetPos, mQuat);
    uModel::updateLocalMatrix();
    mPos = pos;
}

void uActorModel::updateConstraints()
{
    // The joint indexes constrained this frame, compared below with last frame's mConstrained.
    std::vector<u32> wanted;
    if (rModel* m = model(); m && !joints().empty())
        for (const Constraint& c : mConstraint) {
            // A negative mJntNo gives kNoJoint, and the next test skips any index at or past
            // joints().size().
            const u8 index = c.mJntNo >= 0 ? m->jointIndex(u32(c.mJntNo)) : mod::kNoJoint;
            if (index >= joints().size())
                continue;
            uModel::Constraint* joint = constrainJoint(index);
            // The target is set again every frame to the current parent, so reattaching the unit
            // moves the hold to the new parent, and weight 1 makes the joint follow the parent
            // joint entirely.
            joint->setTarget(parent());
            joint->mTargetJoint = c.mParentJntNo;
            joint->mWeight = 1;
            wanted.push_back(index);
        }
    // Joints constrained last frame but not listed now are released, so removing an entry, or
    // losing the model or its joints, frees that joint.
    for (u32 index : mConstrained)
        if (std::find(wanted.begin(), wanted.end(), index) == wanted.end())
            releaseConstraint(index);
    mConstrained = std::move(wanted);
}

void uActorModel::addProperties(RkPropertyList& list)
{
    // The base properties come first, and these follow them in the list.
    uModel::addProperties(list);
    list.add("mOffsetPos", RK_PT_VECTOR3, &mOffsetPos, this);
    list.addGroup("Montage");
    list.addAccessor(
        "mpMontage", rkResourcePropertyType(), 0, this,
        [](RkObject* o, void* out) { *static_cast<cResource**>(out) = self(o)->montage(); },
        [](RkObject* o, const void* in) {
            // The new list goes through setMontage rather than straight into the slot, so
            // mMontageChanged is raised and the current number plays again from the new list.
            self(o)->setMontage(rkCast<rMotionList>(*static_cast<cResource* const*>(in)));
        });
    list.addAccessor(
        "mMontageNo", RK_PT_S32, 0, this, [](RkObject* o, void* out) { *static_cast<s32*>(out) = self(o)->mMontageNo; },
        [](RkObject* o, const void* in) { self(o)->setMontageNo(*static_cast<const s32*>(in)); });
    list.addGroupEnd();
    list.addGroup("Constraint");
    // Each vector is published as an editable list of objects, with kMaxConstraints and
    // kMaxEmitters (64 each) given as its bound.
    list.addObjectVector<&uActorModel::mConstraint, kMaxConstraints>("mConstraint", 0, this);
    list.addGroupEnd();
    list.addGroup("EffectEmitter");
    list.addObjectVector<&uActorModel::mEffectEmitter, kMaxEmitters>("mEffectEmitter", 0, this);
    list.addGroupEnd();
}
