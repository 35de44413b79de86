/*
 * Tests spheres, axis-aligned boxes and oriented boxes against up to six view-volume planes
 * through one shared loop, cullShape. That loop takes the shape's centre and a function giving the
 * shape's reach along a plane's normal. Each public test supplies only that reach: a constant
 * radius, the box half size projected onto the absolute normal, or the half extents projected onto
 * the frame's scaled axes. cullPlanesOf builds the planes the tests take. cullTransformBox and
 * cullMaxScale turn local bounds into world bounds before a test.
 */
#include "model/model_culling.h"

#include <algorithm>
#include <cmath>

#include "foundation/math_view.h"

namespace {

// Positive on the inside of the plane; not divided by the normal's length, so it is a true
// distance only for a plane with a unit normal.
f32 planeDistance(const RkVec4& plane, const RkVec3& p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w; }

// The general test: `reach(plane)` is how far the shape extends towards the plane's normal on
// either side of its centre.
template <class Reach>
CullResult cullShape(const CullPlanes& planes, u32 mask, const RkVec3& centre, Reach reach, u32* straddled)
{
    // Collects one bit per tested plane the shape crosses; planes outside the mask never set a
    // bit, so a mask of 0 always gives Inside.
    u32 crossing = 0;
    for (u32 i = 0; i < 6; ++i) {
        if (!(mask >> i & 1))
            continue;
        const f32 distance = planeDistance(planes.plane[i], centre);
        const f32 r = reach(planes.plane[i]);
        // Example with r = 2: a distance of -3 is Outside at once, 1 marks the plane crossed, 5
        // leaves it clear. The early return leaves *straddled unwritten.
        if (distance < -r)
            return CullResult::Outside;
        if (distance < r)
            crossing |= 1u << i;
    }
    if (straddled)
        *straddled = crossing;
    return crossing ? CullResult::Straddles : CullResult::Inside;
}

} // namespace

CullPlanes cullPlanesOf(const RkMatrix44& viewProjection)
{
    CullPlanes p;
    rkFrustumPlanes(viewProjection, p.plane);
    return p;
}

CullResult cullSphere(const CullPlanes& planes, u32 mask, const RkVec3& centre, f32 radius, u32* straddled)
{
    return cullShape(planes, mask, centre, [&](const RkVec4&) { return radius; }, straddled);
}

CullResult cullBox(const CullPlanes& planes, u32 mask, const RkVec3& boxMin, const RkVec3& boxMax, u32* straddled)
{
    // Example: normal (0.6, 0.8, 0) and half size (1, 2, 3) give a reach of 0.6 + 1.6 = 2.2, the
    // farthest a corner gets from the centre along the normal.
    const RkVec3 centre = (boxMin + boxMax) * 0.5f;
    const RkVec3 half = (boxMax - boxMin) * 0.5f;
    return cullShape(
        planes, mask, centre,
        [&](const RkVec4& p) { return std::fabs(p.x) * half.x + std::fabs(p.y) * half.y + std::fabs(p.z) * half.z; },
        straddled);
}

CullResult cullOrientedBox(const CullPlanes& planes, u32 mask, const RkMatrix44& frame, const RkVec3& halfExtents,
                           u32* straddled)
{
    return cullShape(
        planes, mask, frame.translation(),
        [&](const RkVec4& p) {
            const RkVec3 n = p.xyz();
            // The frame's axes may carry a scale, so dotting the normal with the scaled axes
            // projects the already scaled extents.
            return std::fabs(rkDot(n, frame.axis(0))) * halfExtents.x + std::fabs(rkDot(n, frame.axis(1))) * halfExtents.y +
                   std::fabs(rkDot(n, frame.axis(2))) * halfExtents.z;
        },
        straddled);
}

void cullTransformBox(const RkVec3& boxMin, const RkVec3& boxMax, const RkMatrix44& m, RkVec3& outMin, RkVec3& outMax)
{
    // The centre moves with the matrix; the half size grows by the absolute axes.
    const RkVec3 centre = rkTransformPoint((boxMin + boxMax) * 0.5f, m);
    const RkVec3 half = (boxMax - boxMin) * 0.5f;
    RkVec3 extent;
    // World extent along c sums |m[r][c]| x half[r] over the rows, each row being where local axis
    // r goes; a 90 degree turn about z swaps the x and y half sizes.
    for (int c = 0; c < 3; ++c)
        extent[c] = std::fabs(m.m[0][c]) * half.x + std::fabs(m.m[1][c]) * half.y + std::fabs(m.m[2][c]) * half.z;
    outMin = centre - extent;
    outMax = centre + extent;
}

f32 cullMaxScale(const RkMatrix44& m)
{
    // The longest row length bounds how far the matrix stretches any direction, so a radius scaled
    // by it covers the sphere even under an uneven scale.
    return std::max({rkLength(m.axis(0)), rkLength(m.axis(1)), rkLength(m.axis(2))});
}
