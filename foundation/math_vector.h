/*
 * Defines the three- and four-component float vectors and their free-function arithmetic:
 * component operators, dot and cross products, component products, lengths, normalizing and linear
 * interpolation. Every RkVec3 result is built through the three-argument constructor, so the
 * fourth float stays 0, and equality, dot and length never read it. The RkVec4 versions carry w
 * through every operation.
 */
#pragma once
// Vectors of the math library. RkVec3 is four floats with the fourth ignored, the memory form of
// the property type "vector3"; RkVec4 is "vector4". Points are row vectors (see math_matrix.h).
#include <cmath>

#include "foundation/math_scalar.h"

struct RkVec3 {
    f32 x = 0, y = 0, z = 0;
    f32 w = 0; // padding: every operation ignores it and leaves it 0

    constexpr RkVec3() = default;
    constexpr RkVec3(f32 x_, f32 y_, f32 z_) : x(x_), y(y_), z(z_) {}

    // An i of 0, 1 or 2 selects x, y or z by stepping from x's address.
    f32& operator[](int i) { return (&x)[i]; }
    f32 operator[](int i) const { return (&x)[i]; }
};
static_assert(sizeof(RkVec3) == 16, "vector3 is four floats in memory");

struct RkVec4 {
    f32 x = 0, y = 0, z = 0, w = 0;

    constexpr RkVec4() = default;
    constexpr RkVec4(f32 x_, f32 y_, f32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Widens an RkVec3 by replacing its padding with w_; xyz() goes the other way and drops w.
    constexpr RkVec4(const RkVec3& v, f32 w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    f32& operator[](int i) { return (&x)[i]; }
    f32 operator[](int i) const { return (&x)[i]; }
    constexpr RkVec3 xyz() const { return {x, y, z}; }
};
static_assert(sizeof(RkVec4) == 16, "vector4 is four floats in memory");

constexpr RkVec3 operator+(const RkVec3& a, const RkVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr RkVec3 operator-(const RkVec3& a, const RkVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr RkVec3 operator-(const RkVec3& a) { return {-a.x, -a.y, -a.z}; }
constexpr RkVec3 operator*(const RkVec3& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr RkVec3 operator*(f32 s, const RkVec3& a) { return a * s; }
constexpr RkVec3 operator/(const RkVec3& a, f32 s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr RkVec3& operator+=(RkVec3& a, const RkVec3& b) { return a = a + b; }
constexpr RkVec3& operator-=(RkVec3& a, const RkVec3& b) { return a = a - b; }
constexpr RkVec3& operator*=(RkVec3& a, f32 s) { return a = a * s; }
// Compares only x, y and z, so two RkVec3 values that differ only in w are equal.
constexpr bool operator==(const RkVec3& a, const RkVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Unlike the RkVec3 operators, these include w, so a point with w 1 minus another point gives w 0.
constexpr RkVec4 operator+(const RkVec4& a, const RkVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr RkVec4 operator-(const RkVec4& a, const RkVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr RkVec4 operator-(const RkVec4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr RkVec4 operator*(const RkVec4& a, f32 s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr RkVec4 operator*(f32 s, const RkVec4& a) { return a * s; }
constexpr RkVec4 operator/(const RkVec4& a, f32 s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
constexpr RkVec4& operator+=(RkVec4& a, const RkVec4& b) { return a = a + b; }
constexpr RkVec4& operator-=(RkVec4& a, const RkVec4& b) { return a = a - b; }
constexpr RkVec4& operator*=(RkVec4& a, f32 s) { return a = a * s; }
constexpr bool operator==(const RkVec4& a, const RkVec4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

constexpr f32 rkDot(const RkVec3& a, const RkVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr f32 rkDot(const RkVec4& a, const RkVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Right-handed: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1).
constexpr RkVec3 rkCross(const RkVec3& a, const RkVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Component by component.
constexpr RkVec3 rkMul(const RkVec3& a, const RkVec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr RkVec4 rkMul(const RkVec4& a, const RkVec4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

// The square root of the self dot product; the RkVec3 form ignores w.
inline f32 rkLength(const RkVec3& a) { return std::sqrt(rkDot(a, a)); }
inline f32 rkLength(const RkVec4& a) { return std::sqrt(rkDot(a, a)); }
inline f32 rkDistance(const RkVec3& a, const RkVec3& b) { return rkLength(a - b); }

// Unit length; a vector shorter than kRkEpsilon is returned as it is.
inline RkVec3 rkNormalize(const RkVec3& a)
{
    f32 length = rkLength(a);
    // For (3, 0, 4) the length is 5, giving (0.6, 0, 0.8). A zero vector comes back unchanged
    // instead of as NaN, unlike the quaternion rkNormalize, which returns the identity.
    return length < kRkEpsilon ? a : a / length;
}
inline RkVec4 rkNormalize(const RkVec4& a)
{
    f32 length = rkLength(a);
    return length < kRkEpsilon ? a : a / length;
}

// t is not clamped: t = 2 gives 2b - a.
constexpr RkVec3 rkLerp(const RkVec3& a, const RkVec3& b, f32 t) { return a + (b - a) * t; }
constexpr RkVec4 rkLerp(const RkVec4& a, const RkVec4& b, f32 t) { return a + (b - a) * t; }
