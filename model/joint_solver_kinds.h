#pragma once
// Every joint kind a motion can give a joint (mType) and the method that poses it. Kinds 3 to 43
// run a solver after the motion's pose; the helper kinds 2, 19 and 20 mark the joints a solver
// claimed as its chain (model/motion_player.h) and run nothing of their own.
#include "foundation/types.h"

enum class JointSolverMethod : u8 {
    None,            // kind 0, and any kind the table lacks
    ChainJoint,      // 2: posed by the solver that claimed it
    EndTarget,       // 19: its translation is where the chain's end should be, in the unit's space
    AimTarget,       // 20: its translation is a point the chain aims at (direction and mLength)
    LegOnPlane,      // A: thigh, calf, foot (19), toe; two-bone leg, the ankle kept above mBasePlane
    TwoBoneToAim,    // B: upper, lower, aim target (20); the end reaches the target point
    TwoBoneToEnd,    // C: upper, lower, end (19); the middle bends toward a pole in the unit's space
    LegAndToeOnPlane,// D: thigh, calf, foot, toe (19); the toe reaches, the foot keeps its direction
    ThreeBoneToEnd,  // E: clavicle, upper, lower, end (19); the clavicle takes a share of the turn
    ThreeBoneToAim,  // F: clavicle, upper, lower, aim target (20)
    LookAt,          // G: neck, head, aim target (20); the head (and with the flag the neck) turns
    TwistHelper,     // H: rolls about one local axis by half the twist of its child or parent
    TwoBoneAxisBend, // I: upper, lower, end (19); the middle bends toward an axis of the upper joint
    MirrorJoint,     // J: copies the rotation of its mirror joint (mSymmetry), mirrored or not
};

struct JointSolverKind {
    u8 kind;
    char family;             // 'A' to 'J'; 0 for the helper kinds
    s8 arg0, arg1;           // side, or side and front, or the axis (see jointSolverAxis)
    bool flag;
    JointSolverMethod method;
};

// The table entry of a kind; null for a kind without one.
const JointSolverKind* jointSolverKind(u8 kind);
// Every entry, in kind order.
const JointSolverKind* jointSolverKinds(u32& count);
