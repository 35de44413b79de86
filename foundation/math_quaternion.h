#pragma once
// Rotations as unit quaternions (x, y, z, w), the memory form of "quaternion". Products follow
// the matrices: a * b rotates by a first, then by b, and rkQuatToMatrix(a * b) equals
// rkQuatToMatrix(a) * rkQuatToMatrix(b).
#include "foundation/math_matrix.h"

struct RkQuat {
    f32 x = 0, y = 0, z = 0, w = 1;

    constexpr RkQuat() = default;
    constexpr RkQuat(f32 x_, f32 y_, f32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr RkQuat identity() { return {}; }
};
static_assert(sizeof(RkQuat) == 16, "quaternion is four floats in memory");

RkQuat operator*(const RkQuat& a, const RkQuat& b);
constexpr bool operator==(const RkQuat& a, const RkQuat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

constexpr f32 rkDot(const RkQuat& a, const RkQuat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
constexpr RkQuat rkConjugate(const RkQuat& q) { return {-q.x, -q.y, -q.z, q.w}; }
// Unit length; a quaternion of (almost) zero length becomes the identity.
RkQuat rkNormalize(const RkQuat& q);
// The rotation by `angle` radians about `axis` (need not be of unit length).
RkQuat rkQuatAxisAngle(const RkVec3& axis, f32 angle);
// Spherical interpolation along the shorter arc.
RkQuat rkSlerp(const RkQuat& a, const RkQuat& b, f32 t);
// v rotated by q, as v * rkQuatToMatrix(q).
RkVec3 rkRotate(const RkVec3& v, const RkQuat& q);

// The rotation matrix (row 3 and column 3 those of the identity).
RkMatrix44 rkQuatToMatrix(const RkQuat& q);
// The quaternion of the rotation in rows 0 to 2 (which must be orthonormal), with w >= 0.
RkQuat rkQuatFromMatrix(const RkMatrix44& m);
