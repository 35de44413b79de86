#pragma once
// Curves through points: a cubic Hermite spline whose tangents keep it monotone wherever the
// points are, so it never overshoots between them. Points are taken in the order given; one
// whose x does not lie beyond the previous point's, or that is not finite, is left out. Outside
// the points the curve holds the first or last value; NaN gives the first.
#include "foundation/types.h"

struct RkCurvePoint {
    f32 x, y;
};

// Through `count` points; x itself when none is usable.
f32 rkMonotoneCurve(const RkCurvePoint* points, u32 count, f32 x);

// The memory form of the "hermitecurve" property (x0, y0, ..., x7, y7).
struct RkHermiteCurve {
    static constexpr u32 kPoints = 8;
    RkCurvePoint points[kPoints];

    // The straight line from (0, 0) to (1, 1).
    static RkHermiteCurve identity();
    f32 evaluate(f32 x) const { return rkMonotoneCurve(points, kPoints, x); }
};
static_assert(sizeof(RkHermiteCurve) == 64);
