#pragma once
// Runs the joint solvers on a posed model, joint by joint in array order (model/joint_solver_kinds.h
// says which method serves which kind). The solvers work in the unit's space: the targets the
// motions give (the translation of a kind 19 joint, a point in the unit's space; that of a kind
// 20 joint, a direction from the claiming solver joint at the distance in its mLength) and the
// base plane are taken there. The motion's pose stays as it is (the next move's blend starts
// from it); the adjusted pose goes into a copy, where a target joint's translation goes back to
// its bone offset once read.
//
// After its solver, a joint whose mAttr has bit 3 set moves its rotation toward its parent's
// inverse rotation times its own by mRotInverseWeight.
#include <vector>

#include "model/model_unit.h"

struct JointSolverSettings {
    f32 waistDrop = 0;            // how far the root joints sink
    RkVec4 basePlane{0, 1, 0, 0}; // normal (unit length) and distance, in the unit's space
    f32 heelHeight = 0;           // how high the ankle stays above the plane
    bool ankleAdjust = true;      // keep ankles above the plane
    bool footAdjust = false;      // turn planted feet to lie along the plane
    f32 rotInverseWeight = 0;
    // One flag per joint: its translation came from a motion. A solver whose target joint has
    // none runs nothing (its kind may be left from an earlier motion). Null: every joint has.
    const std::vector<u8>* translated = nullptr;
};

// `posed`: the joints as the adjustment leaves them; `positions`: where they stand in the unit's
// space.
void solveJoints(const std::vector<uModel::Joint>& joints, const rModel& model, const JointSolverSettings& settings,
                 std::vector<uModel::Joint>& posed, std::vector<RkVec3>& positions);
