#include "foundation/math_euler.h"

#include <algorithm>
#include <cmath>

namespace {

// The axes of each order, first applied first.
constexpr int kAxes[RK_EULER_ORDER_COUNT][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

RkMatrix44 axisRotation(int axis, f32 angle)
{
    return axis == 0 ? rkRotationX(angle) : axis == 1 ? rkRotationY(angle) : rkRotationZ(angle);
}

} // namespace

RkMatrix44 rkEulerToMatrix(u32 order, const RkVec3& angles)
{
    if (order >= RK_EULER_ORDER_COUNT)
        return RkMatrix44::identity();
    const int* axes = kAxes[order];
    return axisRotation(axes[0], angles[axes[0]]) * axisRotation(axes[1], angles[axes[1]]) *
           axisRotation(axes[2], angles[axes[2]]);
}

RkVec3 rkMatrixToEuler(u32 order, const RkMatrix44& matrix)
{
    RkVec3 angles;
    if (order >= RK_EULER_ORDER_COUNT)
        return angles;
    const int i = kAxes[order][0], j = kAxes[order][1], k = kAxes[order][2];
    // With M = Ri(a) Rj(b) Rk(c): M[i][k] = -s sin b, where s is +1 when (i, j, k) is a cyclic
    // order of the axes and -1 otherwise; the other angles come from the row and column of it.
    const f64 s = (j - i + 3) % 3 == 1 ? 1.0 : -1.0;
    const auto& m = matrix.m;
    const f64 sinB = std::clamp(-s * f64(m[i][k]), -1.0, 1.0);
    const f64 b = std::asin(sinB);
    f64 a, c;
    if (std::cos(b) > 1e-6) {
        a = std::atan2(s * m[j][k], m[k][k]);
        c = std::atan2(s * m[i][j], m[i][i]);
    } else { // a pole: only a + c or a - c is defined; c is taken as 0
        a = std::atan2(-s * m[k][j], m[j][j]);
        c = 0.0;
    }
    angles[i] = f32(a);
    angles[j] = f32(b);
    angles[k] = f32(c);
    return angles;
}
