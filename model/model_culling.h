#pragma once
// Tests of bounding shapes against the six planes of a view volume (normals inwards, a point p
// inside when n . p + d >= 0 for all six, foundation/math_view.h). A plane mask names the planes
// a test looks at (bit i: plane i), so a shape inside its parent's volume skips the planes the
// parent lies wholly inside of.
#include "foundation/math_matrix.h"

enum class CullResult : u8 { Inside, Straddles, Outside };

struct CullPlanes {
    RkVec4 plane[6];
    static constexpr u32 kAll = 0x3F;
};

// The planes of a view-projection.
CullPlanes cullPlanesOf(const RkMatrix44& viewProjection);

// A sphere against the planes of `mask`: outside when wholly behind one; otherwise the planes it
// crosses go to `straddled` (when given).
CullResult cullSphere(const CullPlanes& planes, u32 mask, const RkVec3& centre, f32 radius, u32* straddled = nullptr);
// An axis-aligned box the same way.
CullResult cullBox(const CullPlanes& planes, u32 mask, const RkVec3& boxMin, const RkVec3& boxMax,
                   u32* straddled = nullptr);
// An oriented box: `frame` places the box's centre (row 3) and axes (rows 0 to 2, which may
// carry a scale) in the world; `halfExtents` along each axis.
CullResult cullOrientedBox(const CullPlanes& planes, u32 mask, const RkMatrix44& frame, const RkVec3& halfExtents,
                           u32* straddled = nullptr);

// The box around `boxMin`..`boxMax` after `m` (its eight corners transformed).
void cullTransformBox(const RkVec3& boxMin, const RkVec3& boxMax, const RkMatrix44& m, RkVec3& outMin, RkVec3& outMax);
// The largest length of the matrix's axes (rows 0 to 2): how much it can stretch a radius.
f32 cullMaxScale(const RkMatrix44& m);
