#pragma once
// Euler angles in six axis orders. With Rx, Ry, Rz the row-vector rotations of math_matrix.h,
// order 0 is Rx * Ry * Rz (x applied first), 1 Rx * Rz * Ry, 2 Ry * Rx * Rz, 3 Ry * Rz * Rx,
// 4 Rz * Rx * Ry and 5 Rz * Ry * Rx. Angles are radians, one per axis: (x, y, z).
#include "foundation/math_matrix.h"

enum RkEulerOrder : u32 {
    RK_EULER_XYZ = 0,
    RK_EULER_XZY = 1,
    RK_EULER_YXZ = 2,
    RK_EULER_YZX = 3,
    RK_EULER_ZXY = 4,
    RK_EULER_ZYX = 5,
    RK_EULER_ORDER_COUNT = 6,
};

// The rotation of `angles` in `order`; the identity for an order outside 0 to 5.
RkMatrix44 rkEulerToMatrix(u32 order, const RkVec3& angles);
// Angles that rkEulerToMatrix turns back into the rotation in rows 0 to 2; (0, 0, 0) for an
// order outside 0 to 5. The middle axis's angle lies in [-pi/2, pi/2], the others in
// [-pi, pi]; at the poles (middle angle +-pi/2) the third axis's angle is 0.
RkVec3 rkMatrixToEuler(u32 order, const RkMatrix44& m);
