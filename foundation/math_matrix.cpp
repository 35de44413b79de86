/*
 * Matrix arithmetic for row vectors, where a vector is a row multiplied on the left and the
 * translation sits in row 3. RkMatrix43 keeps four rows of three and implies a fourth column of
 * (0, 0, 0, 1); the conversions add or drop that column. The determinant and the inverse share the
 * 2x2 minors of rows 0-1 and rows 2-3. The axis rotations are all built by planeRotation.
 */
#include "foundation/math_matrix.h"

#include <cmath>

// Entry (r, c) is row r of a dotted with column c of b. For row vectors, v * (a * b) applies a
// first.
RkMatrix44 operator*(const RkMatrix44& a, const RkMatrix44& b)
{
    RkMatrix44 out = RkMatrix44::zero();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    return out;
}

RkMatrix43 operator*(const RkMatrix43& a, const RkMatrix43& b)
{
    RkMatrix43 out;
    for (int r = 0; r < 4; ++r) {
        // Only row 3 of a has a 1 in the implied column, so only the result's translation row
        // gains b's translation.
        const f32 w = r == 3 ? 1.0f : 0.0f; // the implied fourth column of a
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + w * b.m[3][c];
    }
    return out;
}

// Exact comparison with no tolerance; a NaN entry makes the result false even for the same matrix.
bool operator==(const RkMatrix44& a, const RkMatrix44& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

RkMatrix44 rkToMatrix44(const RkMatrix43& a)
{
    RkMatrix44 out;
    for (int r = 0; r < 4; ++r)
        out.setRow(r, RkVec4(a.axis(r), r == 3 ? 1.0f : 0.0f));
    return out;
}

RkMatrix43 rkToMatrix43(const RkMatrix44& a)
{
    RkMatrix43 out;
    // Column 3 is dropped, so any projective part of a is lost.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = a.m[r][c];
    return out;
}

RkVec4 rkTransform(const RkVec4& v, const RkMatrix44& m)
{
    RkVec4 out;
    for (int c = 0; c < 4; ++c)
        out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
    return out;
}

// With w = 1 the point picks up row 3's translation; with w = 0, as for the vector below, it does
// not.
RkVec3 rkTransformPoint(const RkVec3& p, const RkMatrix44& m) { return rkTransform(RkVec4(p, 1.0f), m).xyz(); }
RkVec3 rkTransformVector(const RkVec3& v, const RkMatrix44& m) { return rkTransform(RkVec4(v, 0.0f), m).xyz(); }

RkVec3 rkTransformCoord(const RkVec3& p, const RkMatrix44& m)
{
    RkVec4 h = rkTransform(RkVec4(p, 1.0f), m);
    // The projective form: the result is divided by the w that m produces, as after a perspective
    // matrix.
    return h.xyz() / h.w;
}

RkVec3 rkTransformPoint(const RkVec3& p, const RkMatrix43& m)
{
    // The same as the 4x4 point transform, with the implied column giving w = 1.
    return p.x * m.axis(0) + p.y * m.axis(1) + p.z * m.axis(2) + m.axis(3);
}

RkMatrix44 rkTranspose(const RkMatrix44& a)
{
    RkMatrix44 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[c][r];
    return out;
}

namespace {

// The 2x2 minors of the lower and upper row pairs, shared by the determinant and the inverse.
struct Minors {
    // s holds the minors of rows 0-1 over the column pairs (0,1), (0,2), (0,3), (1,2), (1,3),
    // (2,3). c holds those of rows 2-3, with c[5 - i] using the columns that s[i] leaves out.
    f32 s[6], c[6];
    explicit Minors(const RkMatrix44& a)
    {
        const auto& m = a.m;
        s[0] = m[0][0] * m[1][1] - m[1][0] * m[0][1];
        s[1] = m[0][0] * m[1][2] - m[1][0] * m[0][2];
        s[2] = m[0][0] * m[1][3] - m[1][0] * m[0][3];
        s[3] = m[0][1] * m[1][2] - m[1][1] * m[0][2];
        s[4] = m[0][1] * m[1][3] - m[1][1] * m[0][3];
        s[5] = m[0][2] * m[1][3] - m[1][2] * m[0][3];
        c[5] = m[2][2] * m[3][3] - m[3][2] * m[2][3];
        c[4] = m[2][1] * m[3][3] - m[3][1] * m[2][3];
        c[3] = m[2][1] * m[3][2] - m[3][1] * m[2][2];
        c[2] = m[2][0] * m[3][3] - m[3][0] * m[2][3];
        c[1] = m[2][0] * m[3][2] - m[3][0] * m[2][2];
        c[0] = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    }
    // Laplace expansion over complementary minor pairs, with the sign pattern + - + + - +.
    f32 determinant() const { return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0]; }
};

} // namespace

f32 rkDeterminant(const RkMatrix44& a) { return Minors(a).determinant(); }

bool rkInverse(const RkMatrix44& a, RkMatrix44& out)
{
    const Minors k(a);
    const f32 det = k.determinant();
    // A zero or non-finite determinant leaves out as the identity and returns false, so out always
    // holds a usable matrix.
    if (det == 0.0f || !std::isfinite(det)) {
        out = RkMatrix44::identity();
        return false;
    }
    const f32 inv = 1.0f / det;
    const auto& m = a.m;
    const f32* s = k.s;
    const f32* c = k.c;
    // Each entry is a cofactor of the adjugate, spelled out from three shared minors and scaled by
    // 1/det.
    out.m[0][0] = (m[1][1] * c[5] - m[1][2] * c[4] + m[1][3] * c[3]) * inv;
    out.m[0][1] = (-m[0][1] * c[5] + m[0][2] * c[4] - m[0][3] * c[3]) * inv;
    out.m[0][2] = (m[3][1] * s[5] - m[3][2] * s[4] + m[3][3] * s[3]) * inv;
    out.m[0][3] = (-m[2][1] * s[5] + m[2][2] * s[4] - m[2][3] * s[3]) * inv;
    out.m[1][0] = (-m[1][0] * c[5] + m[1][2] * c[2] - m[1][3] * c[1]) * inv;
    out.m[1][1] = (m[0][0] * c[5] - m[0][2] * c[2] + m[0][3] * c[1]) * inv;
    out.m[1][2] = (-m[3][0] * s[5] + m[3][2] * s[2] - m[3][3] * s[1]) * inv;
    out.m[1][3] = (m[2][0] * s[5] - m[2][2] * s[2] + m[2][3] * s[1]) * inv;
    out.m[2][0] = (m[1][0] * c[4] - m[1][1] * c[2] + m[1][3] * c[0]) * inv;
    out.m[2][1] = (-m[0][0] * c[4] + m[0][1] * c[2] - m[0][3] * c[0]) * inv;
    out.m[2][2] = (m[3][0] * s[4] - m[3][1] * s[2] + m[3][3] * s[0]) * inv;
    out.m[2][3] = (-m[2][0] * s[4] + m[2][1] * s[2] - m[2][3] * s[0]) * inv;
    out.m[3][0] = (-m[1][0] * c[3] + m[1][1] * c[1] - m[1][2] * c[0]) * inv;
    out.m[3][1] = (m[0][0] * c[3] - m[0][1] * c[1] + m[0][2] * c[0]) * inv;
    out.m[3][2] = (-m[3][0] * s[3] + m[3][1] * s[1] - m[3][2] * s[0]) * inv;
    out.m[3][3] = (m[2][0] * s[3] - m[2][1] * s[1] + m[2][2] * s[0]) * inv;
    return true;
}

RkMatrix44 rkTranslation(const RkVec3& t)
{
    RkMatrix44 out;
    // Row 3 carries the translation because vectors multiply from the left.
    out.setRow(3, RkVec4(t, 1.0f));
    return out;
}

RkMatrix44 rkScaling(const RkVec3& s)
{
    RkMatrix44 out;
    out.m[0][0] = s.x;
    out.m[1][1] = s.y;
    out.m[2][2] = s.z;
    return out;
}

namespace {

// The rotation in the plane of axes a and b that turns a towards b.
RkMatrix44 planeRotation(int a, int b, f32 angle)
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    RkMatrix44 out;
    out.m[a][a] = c;
    // A row along axis a maps to cos along a plus sin along b. For example, rkRotationX of pi/2
    // turns y into z.
    out.m[a][b] = s;
    out.m[b][a] = -s;
    out.m[b][b] = c;
    return out;
}

} // namespace

RkMatrix44 rkRotationX(f32 angle) { return planeRotation(1, 2, angle); }
// The planes (1,2), (2,0) and (0,1) follow the cycle x to y to z to x, so each rotation turns its
// axes the same way round.
RkMatrix44 rkRotationY(f32 angle) { return planeRotation(2, 0, angle); }
RkMatrix44 rkRotationZ(f32 angle) { return planeRotation(0, 1, angle); }
