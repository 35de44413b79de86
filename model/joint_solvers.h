#pragma once
// The geometry of the joint solvers, free of joints and units: all positions and directions in
// one space, all turns as rotations about the joint they belong to (rkRotate conventions).
#include "foundation/math_quaternion.h"

namespace solve {

// The shortest turn taking direction `from` to direction `to` (neither need be of unit length);
// the identity when either is zero, a half turn about a perpendicular axis when they oppose.
RkQuat arc(const RkVec3& from, const RkVec3& to);

// `arc` limited to `maxAngle` radians (a negative limit: none).
RkQuat limitedArc(const RkVec3& from, const RkVec3& to, f32 maxAngle);

// A two-bone chain upper -> middle -> end turned so that the end reaches `target` and the middle
// joint bends toward `pole` (only its part across the upper-target line counts; when that is
// nothing, the chain's own bend, then any side). A target out of reach, too far or too near, is
// taken along the same line at the nearest distance the chain can make.
struct TwoBone {
    RkQuat upper;     // turn of the upper joint about itself
    RkQuat lower;     // turn of the middle joint about itself, after the upper turn
    RkVec3 middle;    // where the middle joint ends
    RkVec3 end;       // where the end ends
};
TwoBone twoBone(const RkVec3& upper, const RkVec3& middle, const RkVec3& end, const RkVec3& target,
                const RkVec3& pole);

// The signed height of a point above a plane (normal x, y, z of unit length, distance w: the
// points p with normal . p = w).
inline f32 planeHeight(const RkVec3& p, const RkVec4& plane) { return rkDot(p, plane.xyz()) - plane.w; }

// The point moved along the plane's normal until it is at least `height` above the plane.
RkVec3 keepAbovePlane(const RkVec3& p, const RkVec4& plane, f32 height);

// The unit axis a solver kind picks by its number: +x, +y, +z, -x, -y, -z for kinds 23-28,
// 29-34 and 35-40.
RkVec3 kindAxis(u8 kind);

// The part of a rotation about a unit axis (swing-twist split): its twist.
RkQuat twistAbout(const RkQuat& q, const RkVec3& axis);

} // namespace solve
