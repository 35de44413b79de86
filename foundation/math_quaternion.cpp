/*
 * Implements the quaternion functions of math_quaternion.h: the row-vector product, normalizing,
 * axis-angle construction, slerp, rotating a vector, and conversion to and from the row-form
 * rotation matrix. rkSlerp ends in rkNormalize, and rkQuatFromMatrix reads the same row layout
 * that rkQuatToMatrix writes.
 */
#include "foundation/math_quaternion.h"

#include <cmath>

RkQuat operator*(const RkQuat& a, const RkQuat& b)
{
    // The Hamilton product b a: row vectors apply the left factor first.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

RkQuat rkNormalize(const RkQuat& q)
{
    f32 length = std::sqrt(rkDot(q, q));
    if (length < kRkEpsilon)
        return RkQuat::identity();
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

RkQuat rkQuatAxisAngle(const RkVec3& axis, f32 angle)
{
    RkVec3 n = rkNormalize(axis);
    f32 s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

RkQuat rkSlerp(const RkQuat& a, const RkQuat& from, f32 t)
{
    RkQuat b = from;
    f32 cosine = rkDot(a, b);
    // q and -q are the same rotation, so flipping b when the dot is negative keeps the path on the
    // shorter arc.
    if (cosine < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosine = -cosine;
    }
    f32 wa, wb;
    if (cosine > 0.9995f) { // nearly parallel: the sine below would lose its precision
        wa = 1 - t;
        wb = t;
    } else {
        // For identity to a 1 radian turn about z, cosine is cos 0.5, so angle = 0.5, and t = 0.5
        // gives wa = wb = sin 0.25 / sin 0.5.
        f32 angle = std::acos(cosine);
        f32 s = std::sin(angle);
        wa = std::sin((1 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    // The final normalize restores unit length after the linear branch, whose blend comes out
    // slightly shorter than 1.
    return rkNormalize(RkQuat{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}

RkVec3 rkRotate(const RkVec3& v, const RkQuat& q)
{
    // The row form of the matrix is the transpose of the column form, so a row vector times it
    // is the usual rotation of v by q.
    const RkVec3 u{q.x, q.y, q.z};
    const RkVec3 t = rkCross(u, v) * 2.0f;
    // This is v + 2w (u cross v) + 2 u cross (u cross v), which equals the rotation only when q
    // has unit length.
    return v + t * q.w + rkCross(u, t);
}

RkMatrix44 rkQuatToMatrix(const RkQuat& q)
{
    const f32 x = q.x, y = q.y, z = q.z, w = q.w;
    RkMatrix44 m;
    m.setRow(0, {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0});
    m.setRow(1, {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0});
    m.setRow(2, {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0});
    return m;
}

RkQuat rkQuatFromMatrix(const RkMatrix44& matrix)
{
    const auto& m = matrix.m;
    const f32 trace = m[0][0] + m[1][1] + m[2][2];
    RkQuat q;
    // The largest of w, x, y and z is derived first, so s stays away from zero. A half turn about
    // z, diag(-1, -1, 1), fails the trace and x tests and takes the z branch: s = 2, z = 1, w = 0.
    if (trace > 0) {
        f32 s = std::sqrt(trace + 1.0f);
        f32 h = 0.5f / s;
        q = {(m[1][2] - m[2][1]) * h, (m[2][0] - m[0][2]) * h, (m[0][1] - m[1][0]) * h, s * 0.5f};
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        f32 s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        f32 h = 0.5f / s;
        q = {s * 0.5f, (m[0][1] + m[1][0]) * h, (m[0][2] + m[2][0]) * h, (m[1][2] - m[2][1]) * h};
    } else if (m[1][1] >= m[2][2]) {
        f32 s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
        f32 h = 0.5f / s;
        q = {(m[0][1] + m[1][0]) * h, s * 0.5f, (m[1][2] + m[2][1]) * h, (m[2][0] - m[0][2]) * h};
    } else {
        f32 s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
        f32 h = 0.5f / s;
        q = {(m[0][2] + m[2][0]) * h, (m[1][2] + m[2][1]) * h, s * 0.5f, (m[0][1] - m[1][0]) * h};
    }
    // The x, y and z branches make their own component positive, so w can come out negative;
    // negating keeps w >= 0.
    if (q.w < 0)
        q = {-q.x, -q.y, -q.z, -q.w};
    return q;
}
