#pragma once
// The camera builders of the math library: look-at frames and view matrices for a right-handed
// camera looking down -z, perspective projections with depth 0 at the near plane and 1 at the
// far plane, and the frustum planes of a view-projection. Every builder is defined for every
// finite input: degenerate cameras get a usable stand-in instead of NaN or infinite elements.
#include "foundation/math_matrix.h"

// Fields of view are held within these (degrees); a value that is not a number becomes the
// default.
constexpr f32 kRkMinFov = 0.01f;
constexpr f32 kRkMaxFov = 179.99f;
constexpr f32 kRkDefaultFov = 60.0f;
// The nearest near plane a projection accepts.
constexpr f32 kRkMinNearPlane = 1.0f / 65536.0f;
// A far plane at or before the near plane is put this many near-plane distances out.
constexpr f32 kRkFarPlaneFallback = 1000.0f;

// The camera's frame in the world: row 0 right, row 1 up, row 2 backwards (the camera looks
// along -row 2), row 3 the eye. An eye on its target looks down -z; an up vector parallel to
// the view (or of no length) is replaced by +y, or by -z when the view runs along y.
RkMatrix44 rkLookAtFrame(const RkVec3& eye, const RkVec3& target, const RkVec3& up);
// The view matrix: world to camera space, the inverse of the look-at frame.
RkMatrix44 rkLookAt(const RkVec3& eye, const RkVec3& target, const RkVec3& up);
// The inverse of a rigid frame (an orthonormal rotation in rows 0 to 2 and a position in row 3).
RkMatrix44 rkRigidInverse(const RkMatrix44& frame);
// The view of a camera moved `t` of the way from where view `from` has it to where view `to`
// has it: its position along the line between them, its orientation along the shorter arc (t
// beyond 1 goes on past `to`). Both views must be rigid.
RkMatrix44 rkBlendViews(const RkMatrix44& from, const RkMatrix44& to, f32 t);

// A perspective projection: y scale 1 / tan(fov / 2) and x scale y scale / aspect for a
// vertical field of view; with `horizontalFov` the x scale is 1 / tan(fov / 2) and the y scale
// that times the aspect. z: q = far / (far - near), m22 = -q, m23 = -1, m32 = -q near, m33 = 0.
// The field of view is held within [kRkMinFov, kRkMaxFov]; an aspect that is not a positive
// number becomes 1; the near plane is at least kRkMinNearPlane and a far plane not beyond it is
// moved out (kRkFarPlaneFallback).
RkMatrix44 rkPerspectiveFov(f32 fovDegrees, f32 aspect, f32 nearZ, f32 farZ, bool horizontalFov = false);

// The six planes (a, b, c, d) of the volume a view-projection maps to clip space, normals
// inwards and of unit length, in the order left, right, bottom, top, near, far: a point p is
// inside when a p.x + b p.y + c p.z + d >= 0 for all six.
void rkFrustumPlanes(const RkMatrix44& viewProjection, RkVec4 (&planes)[6]);

// Whether every element is a finite number.
bool rkIsFinite(const RkMatrix44& m);
inline bool rkIsFinite(const RkVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
