#pragma once
// A model for a scene's actors:
//   mOffsetPos   moves the model from the unit's position, along the unit's own axes
//   "Montage"    mpMontage, a motion list the unit plays its montage from (the unit's last
//                motion list, 15, is kept for it): setting mMontageNo to a motion of it plays
//                that motion in slot 0 (motion number 15 x 256 + mMontageNo); a negative
//                number plays none
//   "Constraint" joints held to the joints of the model the unit is attached to (its parent):
//                joint mJntNo of this model takes the world matrix of the parent's joint
//                mParentJntNo (joint numbers; a negative parent joint: the parent's own matrix)
//   "EffectEmitter"  kept as data for the effect system; a placeholder: nothing emits yet
//                (moveEffectEmitters is the hook)
#include "model/model_unit.h"

class uActorModel : public uModel {
    RK_CLASS(uActorModel)

public:
    static constexpr u32 kMontageList = 15;
    static constexpr u32 kMaxConstraints = 64;
    static constexpr u32 kMaxEmitters = 64;

    class Constraint : public RkObject {
        RK_CLASS(uActorModel::Constraint)

    public:
        void addProperties(RkPropertyList& list) override;
        s32 mParentJntNo = -1;
        s32 mJntNo = -1;
    };

    class EffectEmitter : public RkObject {
        RK_CLASS(uActorModel::EffectEmitter)

    public:
        void addProperties(RkPropertyList& list) override;
        bool mEmitFlag = false;
        cResource* mpSetDataList = nullptr; // not held: the effect system is not there yet
        u32 mGeneratorMode = 0;
        u32 mMoveLine = 0;
        u32 mControlFlag = 0;
        u32 mPosType = 0;
        u32 mDirType = 0;
        u32 mEndType = 0;
        s32 mJointNo = -1;
        RkVec3 mJointOfs;
        RkVec3 mDir{0, 1, 0};
        u32 mGroupNo = 0;
        u32 mMaterialNo = 0;
        f32 mLoopFrame = 0;
        f32 mGenLoopFrame = 0;
        bool mShowAxis = false;
        f32 mAxisLength = 1;
    };

    void move() override;
    void updateLocalMatrix() override;
    void addProperties(RkPropertyList& list) override;

    rMotionList* montage() const { return motionList(kMontageList); }
    void setMontage(rMotionList* list);
    // Plays motion `number` of the montage in slot 0 (negative: stops it).
    void setMontageNo(s32 number);

    RkVec3 mOffsetPos;
    s32 mMontageNo = -1;
    std::vector<Constraint> mConstraint;
    std::vector<EffectEmitter> mEffectEmitter;

protected:
    // The effect emitters' hook, after each move. A placeholder: emits nothing.
    virtual void moveEffectEmitters() {}

private:
    // The joint constraints of mConstraint, held to the parent.
    void updateConstraints();

    std::vector<u32> mConstrained; // joint indexes this unit constrained
    s32 mPlayedMontageNo = -1;     // what slot 0 was last given
    bool mMontageChanged = false;  // the number or the list was set since
};
