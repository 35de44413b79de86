#pragma once
// The projections shadow maps are drawn through, as row-vector matrices (world to clip, depth 0
// near the light and 1 far from it), and the cascade arithmetic of cascaded light-space maps.
//
// Cascades, for a camera whose near plane is n and an infinite light shining along L:
//   range       R = view distance / the camera's depth scale - n (the view distance counts in the
//               depth units of LOD distances; render/commands/trans.h)
//   reduction   k = 1 - curve(|L . the camera's view axis|) x max reduction, held within
//               [kShadowMinReduction, 1]: the reduction curve takes how nearly the light shines
//               along the view (0 across it, 1 along it) to how much of the range the cascades
//               give up there (0 none, 1 all the max reduction allows); a light along the view
//               sees the ground at a grazing angle, where the far cascades are least worth their
//               texels. Curve values are held within [0, 1], the max reduction too.
//   far plane   n + k R
//   cascades    the fractions [0, t0], [0.8 t0, t1], [0.8 t1, 1] of k R beyond n (t0, t1 the
//               thresholds): each overlaps the one before by a fifth of that one's split
//   splits      n + t0 k R, n + t1 k R, the far plane
// Thresholds must increase within (0, 1] and the range must be positive and finite; otherwise
// there are no cascades this frame.
#include "foundation/math_hermite_curve.h"
#include "foundation/math_matrix.h"

constexpr f32 kShadowMinReduction = 0.05f;

struct ShadowCascadeInput {
    f32 viewDistance = 8192.0f;
    f32 threshold0 = 1.0f / 12.0f, threshold1 = 0.25f;
    f32 maxReduction = 0.0f;
    const RkHermiteCurve* reductionCurve = nullptr; // null: the identity
    RkVec3 lightDir{0, -1, 0};                      // unit
    f32 slopeDepthBias = 0.0f;
    // The camera's.
    f32 depthScale = 1.0f;
    f32 nearPlane = 1.0f;
    RkVec3 viewAxis{0, 0, -1}; // unit
};

struct ShadowCascades {
    static constexpr u32 kCount = 3;
    f32 range = 0, reduction = 1, nearPlane = 0, farPlane = 0;
    f32 begin[kCount] = {}, end[kCount] = {}; // view depths each cascade covers
    f32 split[kCount] = {};
    f32 lightPos[4] = {};  // LwShadowLightPos: L x slope bias / far plane, w 0
    f32 rangeGrad[4] = {}; // LwShadowMapRangeGrad: (5 / far plane, -4, 0, 0), fading over the last fifth
};

// False, with `why` saying what is wrong, when the input gives no cascades.
bool rkShadowCascades(const ShadowCascadeInput& in, ShadowCascades& out, const char** why);

// The camera's near plane, view axis (world, unit) and depth scale as the cascades want them.
f32 rkCameraNearPlane(const RkMatrix44& projection);
RkVec3 rkCameraViewAxis(const RkMatrix44& view);

// An orthographic projection of a light view (looking down -z): x from l to r and y from b to t
// onto -1..1, distances n to f along the view onto depth 0..1.
RkMatrix44 rkShadowOrtho(f32 l, f32 r, f32 b, f32 t, f32 n, f32 f);
// The view of a light at `eye` shining along `dir` (unit).
RkMatrix44 rkShadowLightView(const RkVec3& eye, const RkVec3& dir);

struct ShadowFit {
    RkMatrix44 view, projection, viewProjection;
    // Texture units across the map per unit of stored depth, for the width of blocker-map
    // penumbras: exact for the orthographic maps, and taken at the same ratio for perspective ones.
    f32 widthPerDepth = 0.0f;
};

// A map seen through `view` and `projection`.
ShadowFit rkShadowFit(const RkMatrix44& view, const RkMatrix44& projection);

// Fits an orthographic map of `mapSize` texels to the part of a camera's view between the view
// depths `nearDepth` and `farDepth`: the bounding sphere of that slice (so the map's size does
// not change as the camera turns), its centre moved to whole texels (so the shadows' edges do
// not crawl as the camera moves), and its depth stretched `backDistance` towards the light for
// casters in front of the slice. `cameraView` must be rigid.
ShadowFit rkFitShadowToSlice(const RkMatrix44& cameraView, const RkMatrix44& cameraProjection, f32 nearDepth,
                             f32 farDepth, const RkVec3& lightDir, f32 backDistance, u32 mapSize);
// A perspective map from a spot light: `cone` degrees wide (held within the projection's field
// of view limits), from `nearZ` to `farZ`.
ShadowFit rkSpotShadowFit(const RkVec3& pos, const RkVec3& dir, f32 coneDegrees, f32 nearZ, f32 farZ);
// The six faces of a cube map around `pos` (+x, -x, +y, -y, +z, -z), 90 degrees each, for a
// lookup by the direction from `pos` with its z negated (the faces' left-handed layout).
void rkPointShadowFits(const RkVec3& pos, f32 nearZ, f32 farZ, ShadowFit (&faces)[6]);
