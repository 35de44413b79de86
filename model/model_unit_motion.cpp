// The model unit's motion playback: its lists, its slots and the root movement they give it.
#include "foundation/property.h"
#include "model/model_unit.h"
#include "model/motion_player.h"
#include "model/motion_resources.h"
#include "resource/resource_property.h"

namespace {

// Casts the property accessors' object back to a uModel; it assumes every object handed to the
// lambdas below is the uModel they were registered with.
uModel* self(RkObject* o) { return static_cast<uModel*>(o); }

} // namespace

void uModel::setMotionList(u32 index, rMotionList* list) { mpMotionPlayer->setList(index, list); }

rMotionList* uModel::motionList(u32 index) const { return mpMotionPlayer->list(index); }

// Builds first so that mBuilt reflects the current model. An out-of-range slot fails and nothing
// changes. With no model, or a unit that did not build, the slot is cleared before failing, so a
// slot never keeps a motion it cannot apply. Otherwise the player resolves the number against the
// unit's joints and model.
bool uModel::playMotion(u32 slot, s16 number)
{
    build();
    if (slot >= mpMotionPlayer->slotCount())
        return false;
    if (!mpModel || !mBuilt) {
        mpMotionPlayer->slot(slot).clear();
        return false;
    }
    return mpMotionPlayer->play(slot, number, mJoint, *mpModel);
}

void uModel::stopMotion(u32 slot, f32 frames)
{
    // Slot numbers past the current blend count are ignored rather than indexed.
    if (slot < mpMotionPlayer->slotCount())
        mpMotionPlayer->slot(slot).fadeOut(frames);
}

void uModel::setBlendNum(u32 count) { mpMotionPlayer->setSlotCount(count, this); }

u32 uModel::blendNum() const { return mpMotionPlayer->slotCount(); }

uModel::Motion* uModel::motionSlot(u32 slot) const
{
    // Returns null past the slot count; otherwise the pointer is into the player's slot storage.
    return slot < mpMotionPlayer->slotCount() ? &mpMotionPlayer->slot(slot) : nullptr;
}

// Only slot 0 decides how root movement reaches the unit. Absolute flags overwrite mPos and/or
// mQuat with the player's root values. Otherwise this frame's change is applied relative to the
// unit.
void uModel::moveMotion()
{
    if (!mpModel || !mBuilt)
        return;
    mpMotionPlayer->prepare(mDeltaTime, mJoint);
    RkVec3 trans;
    RkQuat quat;
    // The root change is taken before the playing check, so a frame in which slot 0 is idle still
    // consumes it and the change is discarded.
    mpMotionPlayer->takeRootChange(trans, quat);
    const Motion& lead = mpMotionPlayer->slot(0);
    if (!lead.playing())
        return;
    if (lead.mAttr & (Motion::ATTR_ROOT_TRANS_ABSOLUTE | Motion::ATTR_ROOT_QUAT_ABSOLUTE)) {
        RkVec3 absoluteTrans;
        RkQuat absoluteQuat;
        mpMotionPlayer->rootValues(absoluteTrans, absoluteQuat);
        if (lead.mAttr & Motion::ATTR_ROOT_TRANS_ABSOLUTE)
            mPos = absoluteTrans;
        if (lead.mAttr & Motion::ATTR_ROOT_QUAT_ABSOLUTE)
            mQuat = absoluteQuat;
    }
    // The translation is rotated by mQuat before the rotation below updates it, so movement
    // follows last frame's facing. For example, a change of (0,0,1) under a quarter turn about y
    // becomes (1,0,0), and with mScale (2,2,2) mPos gains (2,0,0).
    if (!(lead.mAttr & Motion::ATTR_ROOT_TRANS_ABSOLUTE))
        mPos += rkMul(mScale, rkRotate(trans, mQuat));
    if (!(lead.mAttr & Motion::ATTR_ROOT_QUAT_ABSOLUTE))
        mQuat = rkNormalize(quat * mQuat);
}

void uModel::addMotionProperties(RkPropertyList& list)
{
    list.addGroup("MotionData");
    // Motion lists are exposed through accessors for kLists entries, so edits go through
    // setMotionList rather than raw storage.
    list.addAccessorArray(
        "mpMotionList", rkResourcePropertyType(), 0, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<cResource**>(out) = self(o)->motionList(i); },
        [](RkObject*) { return MotionPlayer::kLists; },
        [](RkObject* o, u32 i, const void* in) {
            self(o)->setMotionList(i, rkCast<rMotionList>(*static_cast<cResource* const*>(in)));
        },
        nullptr);
    list.addGroupEnd();
    list.addGroup("Motion");
    std::vector<Motion>& slots = mpMotionPlayer->slots();
    // The data pointer and count are read when the list is built, so this entry covers the slots
    // that exist at that moment. It is marked RK_PT_NOSAVE, so slot state is not serialised.
    list.addArray("mMotion", RK_PT_CLASS, RK_PA_NOSAVE, this, slots.data(), u32(slots.size()));
    // mBlendNum is an accessor, so writing it resizes the player's slots through setBlendNum
    // instead of poking a field.
    list.addAccessor(
        "mBlendNum", RK_PT_U32, 0, this, [](RkObject* o, void* out) { *static_cast<u32*>(out) = self(o)->blendNum(); },
        [](RkObject* o, const void* in) { self(o)->setBlendNum(*static_cast<const u32*>(in)); });
    list.addGroupEnd();
    list.addGroup("MotionAdjust");
    list.add("mWaistOffset", RK_PT_F32, &mWaistOffset, this);
    list.add("mWaistAdjustCurve", RK_PT_HERMITECURVE, &mWaistAdjustCurve, this);
    list.add("mWaistAdjustFactor", RK_PT_F32, &mWaistAdjustFactor, this);
    list.add("mWaistAdjustSpeed", RK_PT_F32, &mWaistAdjustSpeed, this);
    list.add("mWaistAdjust", RK_PT_F32, &mWaistAdjust, this);
    list.add("mHeelHeight", RK_PT_F32, &mHeelHeight, this);
    list.add("mAnkleAdjust", RK_PT_BOOL, &mAnkleAdjust, this);
    list.add("mFootAdjust", RK_PT_BOOL, &mFootAdjust, this);
    list.add("mBasePlane", RK_PT_PLANE, &mBasePlane, this);
    list.add("mRotInverseWeight", RK_PT_F32, &mRotInverseWeight, this);
    list.addGroupEnd();
}
