/*
 * Implements the geometry behind the joint solvers. arc gives the shortest turn between two
 * directions, and limitedArc caps its angle. twoBone places a chain's middle and end by the law of
 * cosines and expresses them as two arc turns. Because of that, arc's guards against zero,
 * non-finite and opposed directions also protect the chain. keepAbovePlane, kindAxis and
 * twistAbout are small independent helpers.
 */
#include "model/joint_solvers.h"

#include <algorithm>
#include <cmath>

namespace solve {

namespace {

// Any unit vector perpendicular to v (of unit length).
RkVec3 perpendicular(const RkVec3& v)
{
    // Crossing with an axis far from v keeps the cross product away from zero; e.g. v = (1, 0, 0)
    // takes +y and gives (0, 0, 1).
    const RkVec3 other = std::fabs(v.x) < 0.9f ? RkVec3{1, 0, 0} : RkVec3{0, 1, 0};
    return rkNormalize(rkCross(v, other));
}

// The part of v across the unit direction `dir`, of unit length, or zero when there is none.
RkVec3 across(const RkVec3& v, const RkVec3& dir)
{
    const RkVec3 a = v - dir * rkDot(v, dir);
    const f32 length = rkLength(a);
    return length > 1e-5f ? a / length : RkVec3{};
}

} // namespace

RkQuat arc(const RkVec3& from, const RkVec3& to)
{
    const f32 la = rkLength(from), lb = rkLength(to);
    // Written so that a direction that is not finite gives no turn either.
    if (!(la >= 1e-6f && lb >= 1e-6f && std::isfinite(la) && std::isfinite(lb)))
        return {};
    const RkVec3 a = from / la, b = to / lb;
    const f32 c = std::clamp(rkDot(a, b), -1.0f, 1.0f);
    if (c > 1 - 1e-7f)
        return {};
    RkVec3 axis = rkCross(a, b);
    // Opposed directions have no cross product, so any perpendicular serves as the half-turn axis.
    if (rkLength(axis) < 1e-6f)
        axis = perpendicular(a);
    return rkQuatAxisAngle(axis, std::acos(c));
}

RkQuat limitedArc(const RkVec3& from, const RkVec3& to, f32 maxAngle)
{
    const RkQuat q = arc(from, to);
    // The full angle comes from w = cos(angle / 2); e.g. a quarter turn has w ≈ 0.707, and
    // 2·acos(0.707) = π/2.
    const f32 angle = 2 * std::acos(std::clamp(q.w, -1.0f, 1.0f));
    if (maxAngle < 0 || angle <= maxAngle)
        return q;
    return rkQuatAxisAngle({q.x, q.y, q.z}, maxAngle);
}

TwoBone twoBone(const RkVec3& upper, const RkVec3& middle, const RkVec3& end, const RkVec3& target,
                const RkVec3& pole)
{
    TwoBone r{{}, {}, middle, end};
    const f32 l1 = rkDistance(middle, upper), l2 = rkDistance(end, middle);
    if (l1 < 1e-6f || l2 < 1e-6f)
        return r;
    const RkVec3 toTarget = target - upper;
    f32 d = rkLength(toTarget);
    if (!std::isfinite(d) || !std::isfinite(rkLength(pole)))
        return r;
    const RkVec3 dir = d > 1e-6f ? toTarget / d : rkNormalize(end - upper);
    if (rkLength(dir) < 0.5f)
        return r;
    const f32 reach = l1 + l2, nearest = std::fabs(l1 - l2);
    // Keeps d a hair inside the reachable band so the triangle never flattens; with bones 1 and 1
    // a target at 5 is placed just under 2 along the same line.
    d = std::clamp(d, nearest + reach * 1e-5f, reach * (1 - 1e-5f));

    RkVec3 bend = across(pole, dir);
    if (rkLength(bend) == 0)
        bend = across(middle - upper, dir);
    if (rkLength(bend) == 0)
        bend = perpendicular(dir);
    // Law of cosines at the upper joint: l1 = l2 = 1 and d = 1.2 give cos 0.6 and sin 0.8, so the
    // middle sits 0.6 along dir and 0.8 along bend.
    const f32 cosUpper = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f);
    const f32 sinUpper = std::sqrt(std::max(0.0f, 1 - cosUpper * cosUpper));
    r.middle = upper + dir * (l1 * cosUpper) + bend * (l1 * sinUpper);
    r.end = upper + dir * d;
    r.upper = arc(middle - upper, r.middle - upper);
    // The lower bone is taken as the upper turn already moved it, the order in which a pose
    // applies the two turns.
    r.lower = arc(rkRotate(end - middle, r.upper), r.end - r.middle);
    return r;
}

RkVec3 keepAbovePlane(const RkVec3& p, const RkVec4& plane, f32 height)
{
    const f32 below = height - planeHeight(p, plane);
    return below > 0 ? p + plane.xyz() * below : p;
}

RkVec3 kindAxis(u8 kind)
{
    static const RkVec3 kAxes[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (u8 first : {u8(23), u8(29), u8(35)})
        if (kind >= first && kind < first + 6)
            return kAxes[kind - first];
    return {};
}

RkQuat twistAbout(const RkQuat& q, const RkVec3& axis)
{
    const f32 along = q.x * axis.x + q.y * axis.y + q.z * axis.z;
    const RkQuat twist{axis.x * along, axis.y * along, axis.z * along, q.w};
    const f32 length = std::sqrt(rkDot(twist, twist));
    // The length is near zero only when w and the projection both vanish, as for a half turn about
    // a perpendicular axis; the identity is returned then.
    return length < 1e-6f ? RkQuat{} : RkQuat{twist.x / length, twist.y / length, twist.z / length, twist.w / length};
}

} // namespace solve
