#pragma once
// Plays motions on a model unit's joints: up to 16 motion lists, the unit's motion slots, the
// binding of each started motion's tracks to joints (through the model's joint number table)
// and the joint kinds they set, the pose the slots make together and the root movement they
// give the unit.
//
// Starting: a track whose joint number the model lacks is ignored. A track whose kind is not 2
// sets its joint's kind; a solver kind then claims the joints at the next numbers as its chain
// (kinds 3, 4: +1 -> 2, +2 -> 19, +3 -> 2; 7-10, 29-34, 41: +1 -> 2, +2 -> 19; 5, 6, 17, 18,
// 21, 22: +1 -> 2, +2 -> 20; 11-14: +1 -> 2, +2 -> 2, +3 -> 19; 15, 16: +1 -> 2, +2 -> 2,
// +3 -> 20), giving them its translation weight for their rotation and translation. A number
// past 255 or one the model lacks claims nothing.
//
// Aiming targets (kind 20, claimed by kinds 5, 6, 15-18, 21, 22): the sampled point is taken as
// the direction (in mTrans, normalised after blending) and distance (in mLength, blended by the
// same weights) from the claiming solver joint's position.
//
// Posing, joint by joint and slot by slot: the first slot that plays sets each channel to its
// sample (rest values for channels without a track: the bind rotation, the joint's offset,
// scale 1); each later one pulls the channels it has tracks for toward its samples by the
// track's weight x the slot's weight: vectors linearly, rotations linearly in the same
// hemisphere and then unit length. While a slot blends in, its samples are pulled toward the
// pose the joints held when it started. Slot 0's mAttr bit 9 leaves the joints alone.
//
// Root movement: each slot's change of its root channels since the last move, combined the same
// way (slot 0 sets, later slots pull by their weight).
#include <array>
#include <vector>

#include "model/motion_slot.h"

class rMotionList;

class MotionPlayer {
public:
    static constexpr u32 kLists = 16;
    static constexpr u32 kMaxSlots = 8;

    MotionPlayer();
    ~MotionPlayer();
    MotionPlayer(const MotionPlayer&) = delete;
    MotionPlayer& operator=(const MotionPlayer&) = delete;

    // Takes a reference on `list` (null clears the place).
    void setList(u32 index, rMotionList* list);
    rMotionList* list(u32 index) const { return index < kLists ? mLists[index] : nullptr; }

    // The slots; their count is at least 1 and at most kMaxSlots. Changing it empties every slot.
    void setSlotCount(u32 count, uModel* owner);
    u32 slotCount() const { return u32(mSlots.size()); }
    uModel::Motion& slot(u32 index) { return mSlots[index]; }
    std::vector<uModel::Motion>& slots() { return mSlots; }

    // Starts motion `number` (list x 256 + index) in `slot` on `joints` of `model`; false (the
    // slot emptied) when no loaded list holds that motion.
    bool play(u32 slot, s16 number, std::vector<uModel::Joint>& joints, const rModel& model);
    // Each move: slots that just started keep the joints' pose, then every slot advances.
    void prepare(f32 step, const std::vector<uModel::Joint>& joints);
    // The root movement of this move.
    void takeRootChange(RkVec3& trans, RkQuat& quat);
    // The current root values (for slots whose root is absolute).
    void rootValues(RkVec3& trans, RkQuat& quat);
    // Poses the joints from the slots; `origins` are the joints' positions in the unit's space
    // (the last pose's), from which aiming targets are measured.
    void pose(std::vector<uModel::Joint>& joints, const rModel& model, const std::vector<RkVec3>& origins);
    // One flag per joint: a motion gave its translation in the pose the joints hold (solver
    // targets are only taken from such joints).
    const std::vector<u8>& translated() const { return mTranslated; }
    // Empties every slot (the model changed).
    void clearSlots();

private:
    void bind(uModel::Motion& slot, std::vector<uModel::Joint>& joints, const rModel& model);
    void claimChain(u8 kind, u32 number, f32 weight, uModel::Motion& slot, std::vector<uModel::Joint>& joints,
                    const rModel& model);

    std::array<rMotionList*, kLists> mLists{};
    std::vector<uModel::Motion> mSlots;
    std::vector<u8> mTranslated;
};
