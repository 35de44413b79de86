/*
 * Builds the matrices that shadow maps are drawn through, and the cascade arithmetic for a camera.
 * rkShadowCascades checks the input, derives the range and reduction, and fills the split depths
 * and two shader vectors. rkFitShadowToSlice, rkSpotShadowFit and rkPointShadowFits build a light
 * view and a projection. They pass them through rkShadowFit, which adds the combined matrix and
 * the penumbra width ratio.
 */
#include "model/shadow_projection.h"

#include <algorithm>
#include <cmath>

#include "foundation/math_view.h"
#include "model/light_falloff.h"

ShadowFit rkShadowFit(const RkMatrix44& view, const RkMatrix44& projection)
{
    const f32 depth = std::fabs(projection.m[2][2]);
    // widthPerDepth is 0.5|m00| / |m22|. For an orthographic map that is (f − n) / (r − l). A map
    // 10 wide over 20 of depth gives 2. It is 0 when m22 is 0.
    return {view, projection, view * projection, depth > 0.0f ? 0.5f * std::fabs(projection.m[0][0]) / depth : 0.0f};
}

bool rkShadowCascades(const ShadowCascadeInput& in, ShadowCascades& out, const char** why)
{
    // Resetting first means a failed call leaves default cascades in out, not stale ones.
    out = ShadowCascades{};
    const char* fault = nullptr;
    // The test is written negated so that a NaN threshold fails it.
    const f32 t0 = in.threshold0, t1 = in.threshold1;
    if (!(t0 > 0.0f && t0 < t1 && t1 <= 1.0f))
        fault = "the cascade thresholds do not increase within (0, 1]";
    // From the test camera: 8192 / 2 − 96 gives a range of 4000. A depth scale of 0 or less gives
    // −1, which fails the range check.
    const f32 range = in.depthScale > 0.0f ? in.viewDistance / in.depthScale - in.nearPlane : -1.0f;
    if (!fault && !(range > 0.0f && std::isfinite(range)))
        fault = "the shadow view distance gives no range beyond the camera's near plane";
    if (fault) {
        if (why)
            *why = fault;
        return false;
    }
    // A NaN dot product counts as 0, so the light is taken as across the view.
    const f32 along = rkClamp(std::fabs(rkFiniteOr(rkDot(in.lightDir, in.viewAxis), 0.0f)), 0.0f, 1.0f);
    const f32 curve = in.reductionCurve ? in.reductionCurve->evaluate(along) : along;
    const f32 maxReduction = rkClamp(rkFiniteOr(in.maxReduction, 0.0f), 0.0f, 1.0f);
    // For a light along the view with the identity curve and a max reduction of 0.5, k = 1 − 1 ×
    // 0.5 = 0.5. The far plane then becomes n + 2000.
    const f32 k = rkClamp(1.0f - rkClamp(rkFiniteOr(curve, 0.0f), 0.0f, 1.0f) * maxReduction, kShadowMinReduction, 1.0f);
    out.range = range;
    out.reduction = k;
    out.nearPlane = in.nearPlane;
    const f32 kR = k * range;
    out.farPlane = in.nearPlane + kR;
    // Each cascade after the first starts at 0.8 of the previous split. With k = 1, R = 4000 and
    // t1 = 0.25, the last cascade covers 896 to 4096.
    const f32 from[ShadowCascades::kCount] = {0.0f, 0.8f * t0, 0.8f * t1};
    const f32 to[ShadowCascades::kCount] = {t0, t1, 1.0f};
    for (u32 i = 0; i < ShadowCascades::kCount; ++i) {
        out.begin[i] = in.nearPlane + from[i] * kR;
        out.end[i] = in.nearPlane + to[i] * kR;
        out.split[i] = out.end[i];
    }
    out.split[2] = out.end[2] = out.farPlane;
    // lightPos[3] stays 0 from the reset above.
    const f32 bias = rkFiniteOr(in.slopeDepthBias, 0.0f) / out.farPlane;
    out.lightPos[0] = in.lightDir.x * bias;
    out.lightPos[1] = in.lightDir.y * bias;
    out.lightPos[2] = in.lightDir.z * bias;
    // The ramp d × 5 / F − 4 is 0 at d = 0.8F and 1 at d = F.
    out.rangeGrad[0] = 5.0f / out.farPlane;
    out.rangeGrad[1] = -4.0f;
    return true;
}

f32 rkCameraNearPlane(const RkMatrix44& projection)
{
    // For a depth 0..1 perspective, m32 / m22 is the near plane; for example, 0.5 for
    // rkPerspectiveFov(60, 1.5, 0.5, 300). A zero, negative or non-finite result falls back to
    // kRkMinNearPlane.
    const f32 n = projection.m[2][2] != 0.0f ? projection.m[3][2] / projection.m[2][2] : 0.0f;
    return std::isfinite(n) && n > 0.0f ? n : kRkMinNearPlane;
}

RkVec3 rkCameraViewAxis(const RkMatrix44& view)
{
    // The negated third column of a view matrix is the camera's forward axis in the world. A
    // camera at (1, 2, 3) looking at (1, 2, 13) gives (0, 0, 1).
    return rkLightDirection({-view.m[0][2], -view.m[1][2], -view.m[2][2]}, {0, 0, -1});
}

RkMatrix44 rkShadowOrtho(f32 l, f32 r, f32 b, f32 t, f32 n, f32 f)
{
    // Every span is at least kLightMinRange, so equal or reversed bounds never divide by zero.
    auto span = [](f32 a, f32 b) { return std::max(b - a, kLightMinRange); };
    RkMatrix44 m = rkScaling({1, 1, 1});
    m.m[0][0] = 2.0f / span(l, r);
    m.m[3][0] = -(r + l) / span(l, r);
    m.m[1][1] = 2.0f / span(b, t);
    m.m[3][1] = -(t + b) / span(b, t);
    // The view looks down -z: distance d = -z.
    m.m[2][2] = -1.0f / span(n, f);
    // With distance d, depth is (d − n) / (f − n): 0 at n and 1 at f.
    m.m[3][2] = -n / span(n, f);
    return m;
}

RkMatrix44 rkShadowLightView(const RkVec3& eye, const RkVec3& dir)
{
    return rkLookAt(eye, eye + rkLightDirection(dir), {0, 1, 0});
}

ShadowFit rkFitShadowToSlice(const RkMatrix44& cameraView, const RkMatrix44& cameraProjection, f32 nearDepth,
                             f32 farDepth, const RkVec3& lightDir, f32 backDistance, u32 mapSize)
{
    const RkMatrix44 frame = rkRigidInverse(cameraView);
    // sx and sy are 1 / |m00| and 1 / |m11|, the slice's half-widths per unit of depth. A zero
    // entry counts as 1.
    const f32 sx = std::fabs(cameraProjection.m[0][0]) > 0.0f ? 1.0f / std::fabs(cameraProjection.m[0][0]) : 1.0f;
    const f32 sy = std::fabs(cameraProjection.m[1][1]) > 0.0f ? 1.0f / std::fabs(cameraProjection.m[1][1]) : 1.0f;
    RkVec3 corners[8];
    RkVec3 center;
    for (u32 i = 0; i < 8; ++i) {
        const f32 d = i < 4 ? nearDepth : farDepth;
        // Bit 0 of i picks the sign of x and bit 1 the sign of y. Indices 0 to 3 lie at the near
        // depth, 4 to 7 at the far depth.
        const RkVec3 local{(i & 1 ? 1.0f : -1.0f) * d * sx, (i & 2 ? 1.0f : -1.0f) * d * sy, -d};
        corners[i] = rkTransformPoint(local, frame);
        center += corners[i] * 0.125f;
    }
    f32 radius = 0.0f;
    for (const RkVec3& c : corners)
        radius = std::max(radius, rkDistance(c, center));
    // The floor keeps the texel size and the ortho spans nonzero for an empty slice.
    radius = std::max(radius, kLightMinRange);

    const RkVec3 dir = rkLightDirection(lightDir);
    // The light's axes through the world origin: whole texels stay whole wherever the centre is.
    const RkMatrix44 view = rkShadowLightView({0, 0, 0}, dir);
    const RkVec3 c = rkTransformPoint(center, view);
    // For radius √8.25 and 1024 texels, a texel is about 0.0056 world units. A mapSize of 0 counts
    // as 1.
    const f32 texel = 2.0f * radius / f32(std::max(mapSize, 1u));
    const f32 cx = std::floor(c.x / texel) * texel, cy = std::floor(c.y / texel) * texel;
    // The light view looks down −z, so depth along it is −z.
    const f32 depth = -c.z;
    const f32 back = std::max(rkFiniteOr(backDistance, 0.0f), 0.0f);
    // The near plane moves back toward the light by back. With back 10, the top of the sphere
    // lands at depth 10 / (2r + 10).
    return rkShadowFit(view, rkShadowOrtho(cx - radius, cx + radius, cy - radius, cy + radius, depth - radius - back,
                                   depth + radius));
}

ShadowFit rkSpotShadowFit(const RkVec3& pos, const RkVec3& dir, f32 coneDegrees, f32 nearZ, f32 farZ)
{
    // A NaN cone becomes 0 before it reaches rkPerspectiveFov.
    return rkShadowFit(rkShadowLightView(pos, dir), rkPerspectiveFov(rkFiniteOr(coneDegrees, 0.0f), 1.0f, nearZ, farZ));
}

void rkPointShadowFits(const RkVec3& pos, f32 nearZ, f32 farZ, ShadowFit (&faces)[6])
{
    // Cube faces are laid out for a left-handed world; ours is right-handed. Seen in the world
    // with z negated, these right-handed views are exactly the device's faces, unmirrored (so
    // culling keeps its sense), and receivers look up with z negated too.
    static const RkVec3 kAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}};
    static const RkVec3 kUps[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}};
    // Square 90-degree frusta make the six faces meet edge to edge, and all faces share this one
    // projection.
    const RkMatrix44 projection = rkPerspectiveFov(90.0f, 1.0f, nearZ, farZ);
    for (u32 f = 0; f < 6; ++f)
        faces[f] = rkShadowFit(rkLookAt(pos, pos + kAxes[f], kUps[f]), projection);
}
