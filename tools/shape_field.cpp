/*
 * Evaluates signed distance fields made of round cones and ellipsoids grouped into layers. prepare
 * must run after primitives and layers are filled and before any evaluation: it sizes a grid of
 * bricks over all primitive boxes and records, for each brick, the indices of the primitives that
 * can reach it. evaluate finds a point's brick and combines only those primitives, in index order,
 * into per-layer values using smooth unions or subtractions, then applies each layer's clip and
 * shell rules. The gradients and layerAt are built on repeated evaluations.
 */
#include "tools/shape_field.h"

#include <algorithm>
#include <cmath>

// With k ≤ 0 this is a plain min; otherwise values within k of each other are pulled down by up to
// k/4. For example, a=b=0 with k=1 gives h=1 and a result of -0.25, while a=0, b=2, k=1 gives h=0
// and exactly 0.
f32 shapeSmoothMin(f32 a, f32 b, f32 k)
{
    if (k <= 0)
        return std::min(a, b);
    const f32 h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

f32 shapeSmoothMax(f32 a, f32 b, f32 k) { return -shapeSmoothMin(-a, -b, k); }

// ---- primitives

f32 ShapePrimitive::distance(const RkVec3& p) const
{
    const f32 d = solidDistance(p);
    // A positive shell turns the solid into a skin reaching `shell` to either side of the surface,
    // computed as |d| - shell.
    return shell > 0 ? std::fabs(d) - shell : d;
}

f32 ShapePrimitive::solidDistance(const RkVec3& q) const
{
    // An oval round cone is a round one in space stretched along z around its first point.
    const RkVec3 p = zScale == 1 ? q : RkVec3{q.x, q.y, a.z + (q.z - a.z) / zScale};
    // Stretching z by a factor below 1 magnifies z offsets, so the round cone's result is scaled
    // by zScale to keep it from exceeding the true distance.
    const f32 shrink = zScale < 1 ? zScale : 1.0f;
    if (kind == ELLIPSOID) {
        const RkVec3 d = p - a;
        const RkVec3 q{rkDot(d, axis[0]), rkDot(d, axis[1]), rkDot(d, axis[2])};
        const RkVec3 q1{q.x / radii.x, q.y / radii.y, q.z / radii.z};
        const RkVec3 q2{q1.x / radii.x, q1.y / radii.y, q1.z / radii.z};
        const f32 k0 = rkLength(q1), k1 = rkLength(q2);
        // At the centre the scaled offsets vanish, so the depth is taken as the smallest radius
        // instead of dividing by zero.
        if (k1 <= 1e-12f)
            return -std::min({radii.x, radii.y, radii.z});
        return k0 * (k0 - 1.0f) / k1;
    }
    // A round cone: two spheres and the cone that touches both.
    const RkVec3 ba = b - a;
    const f32 l2 = rkDot(ba, ba);
    // When both ends coincide, as they do for a shape built by sphere, the result is a ball of the
    // larger radius.
    if (l2 < 1e-12f)
        return (rkDistance(p, a) - std::max(ra, rb)) * shrink;
    const f32 rr = ra - rb;
    const f32 a2 = l2 - rr * rr;
    const f32 il2 = 1.0f / l2;
    const RkVec3 pa = p - a;
    const f32 y = rkDot(pa, ba);
    const f32 z = y - l2;
    const RkVec3 xv = pa * l2 - ba * y;
    const f32 x2 = rkDot(xv, xv);
    const f32 y2 = y * y * l2;
    const f32 z2 = z * z * l2;
    // The three returns pick the nearest region: beyond b's cap the sphere at b, before a's cap
    // the sphere at a, and otherwise the cone side that touches both spheres. The sign products
    // compare squared lengths so no square roots are needed for the choice.
    const f32 k = (rr > 0 ? 1.0f : rr < 0 ? -1.0f : 0.0f) * rr * rr * x2;
    if ((z > 0 ? 1.0f : z < 0 ? -1.0f : 0.0f) * a2 * z2 > k)
        return (std::sqrt(x2 + z2) * il2 - rb) * shrink;
    if ((y > 0 ? 1.0f : y < 0 ? -1.0f : 0.0f) * a2 * y2 < k)
        return (std::sqrt(x2 + y2) * il2 - ra) * shrink;
    return ((std::sqrt(std::max(x2 * a2 * il2, 0.0f)) + y * rr) * il2 - ra) * shrink;
}

void ShapePrimitive::bounds(RkVec3& lo, RkVec3& hi) const
{
    if (kind == ELLIPSOID) {
        RkVec3 extent;
        for (int c = 0; c < 3; ++c)
            extent[c] = std::fabs(axis[0][c]) * radii.x + std::fabs(axis[1][c]) * radii.y + std::fabs(axis[2][c]) * radii.z;
        lo = a - extent;
        hi = a + extent;
        return;
    }
    for (int c = 0; c < 3; ++c) {
        // Only a z stretch above 1 widens the box; squashing leaves the box at its unscaled size,
        // which still covers the shape.
        const f32 s = c == 2 && zScale > 1 ? zScale : 1.0f;
        lo[c] = std::min(a[c] - ra * s, b[c] - rb * s) - shell;
        hi[c] = std::max(a[c] + ra * s, b[c] + rb * s) + shell;
    }
}

ShapePrimitive ShapePrimitive::roundCone(const RkVec3& a, f32 ra, const RkVec3& b, f32 rb, f32 blend, u32 layer, u32 tag)
{
    ShapePrimitive s;
    s.kind = ROUND_CONE;
    s.a = a;
    s.b = b;
    s.ra = ra;
    s.rb = rb;
    s.blend = blend;
    s.layer = layer;
    s.tag = tag;
    return s;
}

ShapePrimitive ShapePrimitive::sphere(const RkVec3& c, f32 r, f32 blend, u32 layer, u32 tag)
{
    return roundCone(c, r, c, r, blend, layer, tag);
}

ShapePrimitive ShapePrimitive::ellipsoid(const RkVec3& c, const RkVec3& radii, f32 blend, u32 layer, u32 tag)
{
    ShapePrimitive s;
    s.kind = ELLIPSOID;
    s.a = c;
    s.radii = radii;
    s.blend = blend;
    s.layer = layer;
    s.tag = tag;
    return s;
}

ShapePrimitive ShapePrimitive::orientedEllipsoid(const RkVec3& c, const RkVec3& radii, const RkVec3& up,
                                                 const RkVec3& forward, f32 blend, u32 layer, u32 tag)
{
    ShapePrimitive s = ellipsoid(c, radii, blend, layer, tag);
    const RkVec3 y = rkNormalize(up);
    RkVec3 z = forward - y * rkDot(forward, y);
    // forward loses its component along up; when nothing is left of it, world z stands in.
    z = rkLength(z) > 1e-6f ? rkNormalize(z) : RkVec3{0, 0, 1};
    s.axis[0] = rkCross(y, z);
    s.axis[1] = y;
    s.axis[2] = z;
    return s;
}

// ---- the field

void ShapeField::prepare(f32 brickSize)
{
    mBrick = brickSize;
    f32 reach = 0; // how far a primitive can change values beyond its own box
    for (const ShapePrimitive& s : primitives)
        reach = std::max(reach, s.blend);
    for (const ShapeLayer& l : layers)
        reach = std::max(reach, l.thickness + l.edgeBlend);
    // Two brick widths of margin are added so that points anywhere in a neighbouring brick still
    // see the primitive.
    reach += 2 * brickSize;
    std::vector<std::pair<RkVec3, RkVec3>> boxes;
    for (size_t i = 0; i < primitives.size(); ++i) {
        RkVec3 lo, hi;
        primitives[i].bounds(lo, hi);
        boxes.push_back({lo, hi});
        for (int c = 0; c < 3; ++c) {
            mMin[c] = i ? std::min(mMin[c], lo[c]) : lo[c];
            mMax[c] = i ? std::max(mMax[c], hi[c]) : hi[c];
        }
    }
    f32 grow = 0;
    for (const ShapeLayer& l : layers)
        grow = std::max(grow, l.thickness);
    for (int c = 0; c < 3; ++c) {
        mMin[c] -= grow + 2 * brickSize;
        mMax[c] += grow + 2 * brickSize;
        // Each axis gets its span in bricks plus one: a 10-unit span with brickSize 1 gives
        // ceil(10)+1 = 11 bricks.
        mDim[c] = u32(std::ceil((mMax[c] - mMin[c]) / brickSize)) + 1;
    }
    mLists.assign(size_t(mDim[0]) * mDim[1] * mDim[2], {});
    for (u32 i = 0; i < primitives.size(); ++i) {
        u32 from[3], to[3];
        for (int c = 0; c < 3; ++c) {
            // Each primitive's box, widened by reach, is converted to brick indices and clamped
            // into the grid. The primitive's index is then appended to every brick the box
            // overlaps, so each list stays in primitive order.
            from[c] = u32(std::clamp((boxes[i].first[c] - reach - mMin[c]) / brickSize, 0.0f, f32(mDim[c] - 1)));
            to[c] = u32(std::clamp((boxes[i].second[c] + reach - mMin[c]) / brickSize, 0.0f, f32(mDim[c] - 1)));
        }
        for (u32 z = from[2]; z <= to[2]; ++z)
            for (u32 y = from[1]; y <= to[1]; ++y)
                for (u32 x = from[0]; x <= to[0]; ++x)
                    mLists[(size_t(z) * mDim[1] + y) * mDim[0] + x].push_back(i);
    }
}

const std::vector<u32>& ShapeField::listAt(const RkVec3& p) const
{
    u32 at[3];
    for (int c = 0; c < 3; ++c) {
        const f32 v = (p[c] - mMin[c]) / mBrick;
        // Points outside the grid, or with NaN coordinates, get the shared empty list and so
        // evaluate to kFar in every layer.
        if (!(v >= 0) || v >= f32(mDim[c]))
            return mNone;
        at[c] = u32(v);
    }
    return mLists[(size_t(at[2]) * mDim[1] + at[1]) * mDim[0] + at[0]];
}

bool ShapeField::brickEmpty(const RkVec3& p) const { return listAt(p).empty(); }

f32 ShapeField::evaluateIn(const RkVec3& p, const std::vector<u32>& list, f32* out) const
{
    const size_t n = layers.size();
    for (size_t l = 0; l < n; ++l)
        out[l] = kFar;
    for (u32 i : list) {
        const ShapePrimitive& s = primitives[i];
        const f32 d = s.distance(p);
        // The first additive primitive of a layer sets the layer's value directly instead of
        // blending with kFar, while a subtraction blends -d in with a smooth max.
        f32& v = out[s.layer];
        if (s.subtract)
            v = shapeSmoothMax(v, -d, s.blend);
        else
            v = v >= kFar ? d : shapeSmoothMin(v, d, s.blend);
    }
    f32 best = kFar;
    for (size_t l = 0; l < n; ++l) {
        const ShapeLayer& layer = layers[l];
        // Layers are finished in index order, so a shell layer sees a finished value from
        // out[shellOf] only when shellOf is an earlier index. A clip is applied only where the
        // layer already has a value below kFar.
        if (layer.clip && out[l] < kFar)
            out[l] = std::max(out[l], layer.clip(p));
        if (layer.shellOf >= 0 && out[layer.shellOf] < kFar) {
            f32 shell = out[layer.shellOf] - layer.thickness;
            if (layer.region)
                shell = shapeSmoothMax(shell, layer.region(p), layer.edgeBlend);
            out[l] = std::min(out[l], shell);
        }
        best = std::min(best, out[l]);
    }
    return best;
}

f32 ShapeField::evaluate(const RkVec3& p, f32* out) const { return evaluateIn(p, listAt(p), out); }

f32 ShapeField::evaluate(const RkVec3& p) const
{
    // Up to 32 layers use the stack array; more layers fall back to a heap vector.
    f32 values[32];
    std::vector<f32> more;
    f32* out = values;
    if (layers.size() > 32) {
        more.resize(layers.size());
        out = more.data();
    }
    return evaluate(p, out);
}

u32 ShapeField::layerAt(const RkVec3& p) const
{
    std::vector<f32> values(layers.size());
    evaluate(p, values.data());
    // Ties go to the lowest layer index, because min_element returns the first smallest value.
    return u32(std::min_element(values.begin(), values.end()) - values.begin());
}

RkVec3 ShapeField::gradient(const RkVec3& p, f32 step) const
{
    RkVec3 g;
    for (int c = 0; c < 3; ++c) {
        RkVec3 a = p, b = p;
        a[c] += step;
        b[c] -= step;
        g[c] = (evaluate(a) - evaluate(b)) / (2 * step);
    }
    return g;
}

RkVec3 ShapeField::layerGradient(const RkVec3& p, u32 layer, f32 step) const
{
    std::vector<f32> values(layers.size());
    RkVec3 g;
    for (int c = 0; c < 3; ++c) {
        RkVec3 a = p, b = p;
        a[c] += step;
        b[c] -= step;
        evaluate(a, values.data());
        const f32 va = values[layer];
        evaluate(b, values.data());
        g[c] = (va - values[layer]) / (2 * step);
    }
    return g;
}
