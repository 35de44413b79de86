/*
 * Evaluates a monotone cubic Hermite curve through a list of points. rkMonotoneCurve first copies
 * the usable points into a local buffer, which is a 16-entry array or a vector for longer lists.
 * It answers the empty, out-of-range and single-point cases itself, and segment then finds the
 * interval around x and blends its ends with limited tangents. identity spaces the eight points
 * evenly along the diagonal.
 */
#include "foundation/math_hermite_curve.h"

#include <algorithm>
#include <cmath>
#include <vector>

RkHermiteCurve RkHermiteCurve::identity()
{
    RkHermiteCurve curve;
    for (u32 i = 0; i < kPoints; ++i) {
        // With eight points, t runs 0, 1/7, ..., 1.
        const f32 t = f32(i) / f32(kPoints - 1);
        curve.points[i] = {t, t};
    }
    return curve;
}

namespace {

// The segment of usable points around x, evaluated; `p` holds n usable points, x lies inside.
f32 segment(const RkCurvePoint* p, u32 n, f32 x)
{
    u32 k = 0;
    // x lies strictly between the first and last x, so this stops with p[k].x < x <= p[k+1].x
    // before running past the end.
    while (x > p[k + 1].x)
        ++k;
    // Fritsch-Carlson tangents: the mean of the neighbouring slopes, zero at a turn, limited so
    // each segment stays monotone.
    auto slope = [&](u32 i) { return (p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x); };
    auto tangent = [&](u32 i) {
        if (i == 0)
            return slope(0);
        if (i == n - 1)
            return slope(n - 2);
        const f32 a = slope(i - 1), b = slope(i);
        // Slopes of opposite sign, or a flat side, give a zero tangent, so a peak or plateau is
        // not overshot.
        if (a * b <= 0.0f)
            return 0.0f;
        // For example, slopes 0.1 and 10 have a mean of 5.05, which is held to 0.3.
        const f32 limit = 3.0f * std::min(std::abs(a), std::abs(b));
        return std::clamp(0.5f * (a + b), -limit, limit);
    };
    const f32 h = p[k + 1].x - p[k].x;
    const f32 t = (x - p[k].x) / h;
    const f32 t2 = t * t, t3 = t2 * t;
    // The Hermite basis: at t = 0 the result is p[k].y, at t = 1 it is p[k+1].y.
    const f32 h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * p[k].y + h10 * h * tangent(k) + h01 * p[k + 1].y + h11 * h * tangent(k + 1);
}

} // namespace

f32 rkMonotoneCurve(const RkCurvePoint* points, u32 count, f32 x)
{
    RkCurvePoint fixed[16];
    std::vector<RkCurvePoint> many;
    RkCurvePoint* p = fixed;
    if (count > 16) {
        many.resize(count);
        p = many.data();
    }
    u32 n = 0;
    for (u32 i = 0; i < count; ++i) {
        const RkCurvePoint& q = points[i];
        // Requiring strictly rising x keeps every segment width h above zero; a repeated x is
        // dropped.
        if (std::isfinite(q.x) && std::isfinite(q.y) && (n == 0 || q.x > p[n - 1].x))
            p[n++] = q;
    }
    if (n == 0)
        return x;
    // NaN fails every comparison, so it is tested on its own.
    if (std::isnan(x) || x <= p[0].x || n == 1)
        return p[0].y;
    if (x >= p[n - 1].x)
        return p[n - 1].y;
    return segment(p, n, x);
}
