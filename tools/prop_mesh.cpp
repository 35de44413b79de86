/*
 * Builds prop geometry into mMesh from simple shapes: axis-aligned boxes, surfaces of revolution,
 * tubes swept along a path and two-sided leaves. Every shape adds vertices through vertex, which
 * makes the normal unit, keeps the tangent perpendicular to it, stores the bitangent's sign and
 * scales texture coordinates by mScale. triangle then appends three indices. Indices come from the
 * current vertex count, so shapes can be added in any order into one mesh. Texture coordinates are
 * world lengths before scaling, so detail keeps one size across shapes.
 */
#include "tools/prop_mesh.h"

#include <algorithm>
#include <cmath>

namespace {

// Two directions across `axis`.
void frame(const RkVec3& axis, RkVec3& e1, RkVec3& e2)
{
    // The reference is y unless the axis lies within about 26 degrees of y, in which case x is
    // used, so the cross product never nears zero.
    const RkVec3 ref = std::fabs(axis.y) < 0.9f ? RkVec3{0, 1, 0} : RkVec3{1, 0, 0};
    e1 = rkNormalize(rkCross(ref, axis));
    e2 = rkCross(axis, e1);
}

} // namespace

u32 PropMeshBuilder::vertex(const RkVec3& p, const RkVec3& n, const RkVec3& t, f32 u, f32 v, const RkVec3& vDir)
{
    ModelSourceVertex out;
    out.position = p;
    out.normal = rkNormalize(n);
    // The tangent's part along the normal is removed. If nothing is left, the tangent falls back
    // to x.
    RkVec3 tangent = t - out.normal * rkDot(t, out.normal);
    tangent = rkLength(tangent) > 1e-6f ? rkNormalize(tangent) : RkVec3{1, 0, 0};
    // The shaders take the bitangent as cross(normal, tangent) times the sign.
    const f32 sign = rkDot(rkCross(out.normal, tangent), vDir) >= 0 ? 1.0f : -1.0f;
    out.tangent = {tangent.x, tangent.y, tangent.z, sign};
    out.uv[0][0] = u * mScale;
    out.uv[0][1] = v * mScale;
    mMesh.vertices.push_back(out);
    // Returns the new vertex's index for use with triangle.
    return u32(mMesh.vertices.size() - 1);
}

void PropMeshBuilder::triangle(u32 a, u32 b, u32 c) { mMesh.triangles.insert(mMesh.triangles.end(), {a, b, c}); }

void PropMeshBuilder::box(const RkVec3& centre, const RkVec3& size)
{
    const RkVec3 h = size * 0.5f;
    // Six faces, a positive and a negative one for each axis. For +x, du = y and dv = z, and y × z
    // = x. For -x, du flips to -y, so -y × z = -x keeps the normal outward.
    for (int axis = 0; axis < 3; ++axis)
        for (f32 s : {1.0f, -1.0f}) {
            RkVec3 n;
            n[axis] = s;
            // Two edges of the face, with the face's normal = cross(du, dv).
            RkVec3 du, dv;
            du[(axis + 1) % 3] = 1;
            dv[(axis + 2) % 3] = 1;
            if (s < 0)
                du = -du;
            const f32 lu = size[(axis + 1) % 3], lv = size[(axis + 2) % 3];
            const RkVec3 c = centre + rkMul(n, h);
            const RkVec3 hu = du * (lu * 0.5f), hv = dv * (lv * 0.5f);
            // Texture coordinates from world position, so neighbouring faces line up.
            auto at = [&](f32 a, f32 b) {
                const RkVec3 p = c + hu * a + hv * b;
                return vertex(p, n, du, rkDot(p, du), rkDot(p, dv), dv);
            };
            // Corners run counter-clockwise about du × dv, so both triangles face along n.
            const u32 v0 = at(-1, -1), v1 = at(1, -1), v2 = at(1, 1), v3 = at(-1, 1);
            triangle(v0, v1, v2);
            triangle(v0, v2, v3);
        }
}

void PropMeshBuilder::lathe(const RkVec3& base, const std::vector<RkVec3>& profile, u32 segments)
{
    // Fewer than two profile points or three segments add nothing.
    if (profile.size() < 2 || segments < 3)
        return;
    // Distance along the profile for v; each profile edge gets its own ring of vertices so
    // corners stay sharp.
    f32 along = 0;
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const RkVec3 p0 = profile[k], p1 = profile[k + 1];
        // Profile points are (radius x, height y) around the vertical axis through base; their z
        // is not read.
        const f32 dr = p1.x - p0.x, dy = p1.y - p0.y;
        const f32 len = std::sqrt(dr * dr + dy * dy);
        if (len <= 0)
            continue;
        const u32 first = u32(mMesh.vertices.size());
        // Negative radii are clamped to the axis. meanR, at least 0.01, turns the angle into arc
        // length for u.
        const f32 r0 = std::max(p0.x, 0.0f), r1 = std::max(p1.x, 0.0f);
        const f32 meanR = std::max(0.5f * (r0 + r1), 0.01f);
        // segments + 1 columns: the last repeats the first position, so u runs from 0 to 2π·meanR
        // without wrapping back.
        for (u32 i = 0; i <= segments; ++i) {
            const f32 a = 2 * kRkPi * f32(i) / f32(segments);
            const RkVec3 radial{std::sin(a), 0, std::cos(a)};
            const RkVec3 around{std::cos(a), 0, -std::sin(a)};
            // The profile edge's outward normal in the (radial, y) plane.
            const RkVec3 n = radial * dy + RkVec3{0, -dr, 0};
            // up is the edge's direction in space, along which v grows from along to along + len.
            const RkVec3 up = rkNormalize(radial * dr + RkVec3{0, dy, 0});
            const f32 u = a * meanR;
            vertex(base + radial * r0 + RkVec3{0, p0.y, 0}, n, around, u, along, up);
            vertex(base + radial * r1 + RkVec3{0, p1.y, 0}, n, around, u, along + len, up);
        }
        for (u32 i = 0; i < segments; ++i) {
            // Each column holds a p0 vertex at first + 2i and its p1 vertex right after it.
            const u32 a = first + 2 * i, b = a + 2;
            // Counter-clockwise seen from outside.
            triangle(a, b, b + 1);
            triangle(a, b + 1, a + 1);
        }
        along += len;
    }
}

void PropMeshBuilder::sweep(const std::vector<RkVec3>& path, const std::vector<f32>& radius, u32 sides, bool caps)
{
    if (path.size() < 2 || radius.size() != path.size() || sides < 3)
        return;
    // A frame carried along the path so the section does not twist.
    RkVec3 e1, e2;
    frame(rkNormalize(path[1] - path[0]), e1, e2);
    f32 along = 0;
    const u32 first = u32(mMesh.vertices.size());
    const f32 turn = kRkPi / f32(sides); // square sections stand on a face
    for (size_t k = 0; k < path.size(); ++k) {
        // Each ring faces the chord from the previous point to the next, or the single segment at
        // either end.
        const RkVec3 dir = rkNormalize(path[std::min(k + 1, path.size() - 1)] - path[k == 0 ? 0 : k - 1]);
        // Re-project the frame onto the new section plane.
        e1 = rkNormalize(e1 - dir * rkDot(e1, dir));
        e2 = rkCross(dir, e1);
        if (k > 0)
            along += rkDistance(path[k], path[k - 1]);
        for (u32 i = 0; i <= sides; ++i) {
            const f32 a = 2 * kRkPi * f32(i) / f32(sides) + (sides == 4 ? turn : 0);
            const RkVec3 out = e1 * std::cos(a) + e2 * std::sin(a);
            const RkVec3 around = e2 * std::cos(a) - e1 * std::sin(a);
            // u is arc length around the ring and v is distance along the path. Each ring repeats
            // its first position at i = sides.
            vertex(path[k] + out * radius[k], out, around, f32(i) / f32(sides) * 2 * kRkPi * radius[k], along, dir);
        }
    }
    const u32 ring = sides + 1;
    for (u32 k = 0; k + 1 < path.size(); ++k)
        for (u32 i = 0; i < sides; ++i) {
            // Vertex i of ring k and the same vertex of ring k + 1 are ring = sides + 1 indices
            // apart.
            const u32 a = first + k * ring + i, b = a + ring;
            triangle(a, a + 1, b + 1);
            triangle(a, b + 1, b);
        }
    if (!caps)
        return;
    for (int end = 0; end < 2; ++end) {
        // Caps get their own centre and rim vertices, with the end direction as normal pointing
        // away from the tube: backwards at the start, forwards at the end.
        const size_t k = end ? path.size() - 1 : 0;
        const RkVec3 dir = rkNormalize(end ? path[k] - path[k - 1] : path[0] - path[1]);
        const u32 centre = vertex(path[k], dir, e1, 0, 0, e2);
        const u32 rim = u32(mMesh.vertices.size());
        // Both caps start from the e1 left at the last path point, projected onto the cap's plane.
        // The rim's planar coordinates serve as u and v.
        RkVec3 c1 = rkNormalize(e1 - dir * rkDot(e1, dir)), c2 = rkCross(dir, c1);
        for (u32 i = 0; i < sides; ++i) {
            const f32 a = 2 * kRkPi * f32(i) / f32(sides) + (sides == 4 ? turn : 0);
            const RkVec3 o = c1 * std::cos(a) + c2 * std::sin(a);
            vertex(path[k] + o * radius[k], dir, c1, rkDot(o, c1) * radius[k], rkDot(o, c2) * radius[k], c2);
        }
        // A fan from the centre; (i + 1) % sides closes it on the first rim vertex.
        for (u32 i = 0; i < sides; ++i)
            triangle(centre, rim + i, rim + (i + 1) % sides);
    }
}

void PropMeshBuilder::leaf(const RkVec3& root, const RkVec3& dir, f32 length, f32 width, f32 droop)
{
    RkVec3 side = rkCross(RkVec3{0, 1, 0}, dir);
    // side is horizontal and across dir. A vertical dir gives no cross product, so x is used
    // instead.
    side = rkLength(side) > 1e-4f ? rkNormalize(side) : RkVec3{1, 0, 0};
    const u32 steps = 6;
    // Two faces with opposite normals and separate vertices, so the leaf is lit from either side.
    for (int face = 0; face < 2; ++face) {
        const u32 first = u32(mMesh.vertices.size());
        for (u32 i = 0; i <= steps; ++i) {
            const f32 t = f32(i) / f32(steps);
            const RkVec3 spine = root + dir * (length * t) + RkVec3{0, -droop * t * t * length, 0};
            // The spine drops by droop·t²·length, and its derivative divided by length, dir + (0,
            // -2·droop·t, 0), gives the tangent.
            const RkVec3 tangent = rkNormalize(dir + RkVec3{0, -2 * droop * t, 0});
            RkVec3 n = rkNormalize(rkCross(tangent, side));
            if (face)
                n = -n;
            // The half-width starts near 0.23·width at the root, peaks at 0.5·width near t = 0.41
            // and reaches zero at the tip, where sin(π) = 0.
            const f32 w = width * std::sin(kRkPi * (0.15f + 0.85f * t)) * 0.5f;
            // A shallow fold along the middle.
            vertex(spine - side * w + n * (0.15f * w), n, side, 0, t * length, tangent);
            vertex(spine + side * w + n * (0.15f * w), n, side, width, t * length, tangent);
        }
        for (u32 i = 0; i < steps; ++i) {
            const u32 a = first + 2 * i;
            // The back face reverses the winding to match its flipped normal.
            if (face == 0) {
                triangle(a, a + 2, a + 1);
                triangle(a + 1, a + 2, a + 3);
            } else {
                triangle(a, a + 1, a + 2);
                triangle(a + 1, a + 3, a + 2);
            }
        }
    }
}
