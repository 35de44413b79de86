#include "model/joint_solver_kinds.h"

#include <iterator>

namespace {

using M = JointSolverMethod;

// arg0 and arg1: for A, B, D, E, F the side (+1 left, -1 right) in arg0; for C the side and
// the front (+1 forward, -1 back) of the pole; for G the side and, in the flag, whether the
// neck shares the turn; for H and I the kind itself picks the axis; for J arg0 -1 mirrors.
constexpr JointSolverKind kKinds[] = {
    {2, 0, 0, 0, false, M::ChainJoint},
    {3, 'A', +1, 0, false, M::LegOnPlane},
    {4, 'A', -1, 0, false, M::LegOnPlane},
    {5, 'B', +1, 0, true, M::TwoBoneToAim},
    {6, 'B', -1, 0, true, M::TwoBoneToAim},
    {7, 'C', +1, +1, false, M::TwoBoneToEnd},
    {8, 'C', -1, +1, false, M::TwoBoneToEnd},
    {9, 'C', +1, -1, false, M::TwoBoneToEnd},
    {10, 'C', -1, -1, false, M::TwoBoneToEnd},
    {11, 'D', +1, 0, false, M::LegAndToeOnPlane},
    {12, 'D', -1, 0, false, M::LegAndToeOnPlane},
    {13, 'E', +1, 0, false, M::ThreeBoneToEnd},
    {14, 'E', -1, 0, false, M::ThreeBoneToEnd},
    {15, 'F', +1, 0, false, M::ThreeBoneToAim},
    {16, 'F', -1, 0, false, M::ThreeBoneToAim},
    {17, 'G', +1, 0, true, M::LookAt},
    {18, 'G', -1, 0, false, M::LookAt},
    {19, 0, 0, 0, false, M::EndTarget},
    {20, 0, 0, 0, false, M::AimTarget},
    {21, 'B', +1, 0, false, M::TwoBoneToAim},
    {22, 'B', -1, 0, false, M::TwoBoneToAim},
    {23, 'H', 23, 0, false, M::TwistHelper},
    {24, 'H', 24, 0, false, M::TwistHelper},
    {25, 'H', 25, 0, false, M::TwistHelper},
    {26, 'H', 26, 0, false, M::TwistHelper},
    {27, 'H', 27, 0, false, M::TwistHelper},
    {28, 'H', 28, 0, false, M::TwistHelper},
    {29, 'I', 29, 0, false, M::TwoBoneAxisBend},
    {30, 'I', 30, 0, false, M::TwoBoneAxisBend},
    {31, 'I', 31, 0, false, M::TwoBoneAxisBend},
    {32, 'I', 32, 0, false, M::TwoBoneAxisBend},
    {33, 'I', 33, 0, false, M::TwoBoneAxisBend},
    {34, 'I', 34, 0, false, M::TwoBoneAxisBend},
    {35, 'H', 35, 0, false, M::TwistHelper},
    {36, 'H', 36, 0, false, M::TwistHelper},
    {37, 'H', 37, 0, false, M::TwistHelper},
    {38, 'H', 38, 0, false, M::TwistHelper},
    {39, 'H', 39, 0, false, M::TwistHelper},
    {40, 'H', 40, 0, false, M::TwistHelper},
    {41, 'C', +1, +1, true, M::TwoBoneToEnd},
    {42, 'J', -1, 0, false, M::MirrorJoint},
    {43, 'J', +1, 0, false, M::MirrorJoint},
};

} // namespace

const JointSolverKind* jointSolverKind(u8 kind)
{
    for (const JointSolverKind& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

const JointSolverKind* jointSolverKinds(u32& count)
{
    count = u32(std::size(kKinds));
    return kKinds;
}
