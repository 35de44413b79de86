#pragma once
// Matrices of the math library, row-major and for row vectors: a point p is transformed as
// p * M, the translation lies in row 3, and A * B applies A first. RkMatrix44 is the memory form
// of "matrix44" and "float4x4", RkMatrix43 (the fourth column left out, taken as 0, 0, 0, 1) of
// "float4x3".
#include "foundation/math_vector.h"

struct RkMatrix44 {
    f32 m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static constexpr RkMatrix44 identity() { return {}; }
    static constexpr RkMatrix44 zero()
    {
        RkMatrix44 z;
        for (auto& row : z.m)
            for (f32& e : row)
                e = 0;
        return z;
    }

    constexpr RkVec4 row(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
    constexpr void setRow(int i, const RkVec4& v)
    {
        m[i][0] = v.x;
        m[i][1] = v.y;
        m[i][2] = v.z;
        m[i][3] = v.w;
    }
    // Row i without its fourth element (an axis for rows 0 to 2, the position for row 3).
    constexpr RkVec3 axis(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    constexpr RkVec3 translation() const { return axis(3); }
};
static_assert(sizeof(RkMatrix44) == 64, "matrix44 is sixteen floats in memory");

struct RkMatrix43 {
    f32 m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    constexpr RkVec3 axis(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
};
static_assert(sizeof(RkMatrix43) == 48, "float4x3 is twelve floats in memory");

RkMatrix44 operator*(const RkMatrix44& a, const RkMatrix44& b);
RkMatrix43 operator*(const RkMatrix43& a, const RkMatrix43& b);
bool operator==(const RkMatrix44& a, const RkMatrix44& b);

RkMatrix44 rkToMatrix44(const RkMatrix43& a);
// Drops the fourth column.
RkMatrix43 rkToMatrix43(const RkMatrix44& a);

// p * M with p = (x, y, z, 1), no division by w.
RkVec3 rkTransformPoint(const RkVec3& p, const RkMatrix44& m);
RkVec3 rkTransformPoint(const RkVec3& p, const RkMatrix43& m);
// v * M with v = (x, y, z, 0): directions and normals of rigid transforms.
RkVec3 rkTransformVector(const RkVec3& v, const RkMatrix44& m);
// p * M with p = (x, y, z, 1), divided by the resulting w (projections).
RkVec3 rkTransformCoord(const RkVec3& p, const RkMatrix44& m);
RkVec4 rkTransform(const RkVec4& v, const RkMatrix44& m);

RkMatrix44 rkTranspose(const RkMatrix44& a);
f32 rkDeterminant(const RkMatrix44& a);
// The inverse; false (and the identity) when the matrix is singular.
bool rkInverse(const RkMatrix44& a, RkMatrix44& out);

RkMatrix44 rkTranslation(const RkVec3& t);
RkMatrix44 rkScaling(const RkVec3& s);
// Rotations by `angle` radians about one axis, in the row-vector form: rkRotationZ(a) turns the
// x axis towards the y axis.
RkMatrix44 rkRotationX(f32 angle);
RkMatrix44 rkRotationY(f32 angle);
RkMatrix44 rkRotationZ(f32 angle);
