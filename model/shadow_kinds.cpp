/*
 * Fits each shadow-unit kind's maps to the current view. Every fitView reads the camera and depth
 * scale from cTrans and fills a ShadowView with the map count, the per-map fits, the depth ranges
 * and the light vector or position. On settings that give no usable range, it returns false with a
 * reason in *why before writing anything to out. The single, uniform, spot and point kinds start
 * from oneMap's defaults and overwrite only what differs, while the cascade kind writes every
 * field itself from rkShadowCascades. addProperties adds uShadow's properties first, then the
 * kind's own group.
 */
#include "model/shadow_kinds.h"

#include <limits>

#include "foundation/math_view.h"
#include "foundation/property.h"
#include "model/light_falloff.h"

// Each kind is registered under uShadow, so it can be made and published as a shadow unit by name.
RK_REGISTER_CLASS(uCascadeLSM, uShadow)
RK_REGISTER_CLASS(uSingleLSM, uShadow)
RK_REGISTER_CLASS(uUniformShadow, uShadow)
RK_REGISTER_CLASS(uSpotShadow, uShadow)
RK_REGISTER_CLASS(uPointShadow, uShadow)

namespace {

// A range so large that no depth passes it: it stands for a bound that is never reached.
constexpr f32 kEverywhere = std::numeric_limits<f32>::max();

// Packs a 3-vector and a w component into a 4-float slot; callers pass 0 for directions and 1 for
// positions.
void setVector(f32 (&out)[4], const RkVec3& v, f32 w)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
}

// One map that covers every depth and never fades out.
void oneMap(ShadowView& out)
{
    // mapRange[3] carries the map count as a float, as the cascade path does with kCount.
    out.count = 1;
    out.mapRange[0] = out.mapRange[1] = out.mapRange[2] = kEverywhere;
    out.mapRange[3] = 1;
    out.nextBegin[0] = out.nextBegin[1] = out.nextBegin[2] = kEverywhere;
}

// How far spot and point maps reach, in world units; false when the view distance gives none.
bool lightReach(const cTrans& trans, f32 viewDistance, f32& nearZ, f32& farZ, const char** why)
{
    // A depthScale of 0 or less would divide by zero or flip the sign, so it yields -1, which the
    // next test rejects. For example, a view distance of 1000 at depthScale 10 gives farZ 100.
    farZ = trans.depthScale() > 0.0f ? viewDistance / trans.depthScale() : -1.0f;
    // The negated test also rejects NaN and infinity, for instance from a tiny depthScale.
    if (!(farZ > 0.0f && std::isfinite(farZ))) {
        *why = "the shadow view distance gives the light no reach";
        return false;
    }
    // With farZ 100, nearZ is 2, so lightRange[2] in the point path is 100 / 98.
    nearZ = farZ * 0.02f; // nearer casters are rare, and depth precision gathers at the near plane
    return true;
}

} // namespace

// ---- cascades

bool uCascadeLSM::fitView(const cTrans& trans, u32 mapSize, ShadowView& out, const char** why) const
{
    const TransCamera& camera = trans.camera();
    ShadowCascadeInput in;
    // Copies the unit's settings into one input block, so that the cascade arithmetic depends only
    // on this snapshot and not on the unit.
    in.viewDistance = mShadowViewDistance;
    in.threshold0 = mThreshold0;
    in.threshold1 = mThreshold1;
    in.maxReduction = mLSMMaxReduction;
    in.reductionCurve = &mLSMReductionCurve;
    in.lightDir = lightDirection();
    in.slopeDepthBias = mShadowSlopeDepthBias;
    in.depthScale = trans.depthScale();
    in.nearPlane = rkCameraNearPlane(camera.projection);
    in.viewAxis = rkCameraViewAxis(camera.view);
    ShadowCascades c;
    // On failure rkShadowCascades has set *why, and out is left untouched.
    if (!rkShadowCascades(in, c, why))
        return false;
    out.count = ShadowCascades::kCount;
    // Each cascade gets its own light-space fit over its slice [begin, end] of view depth.
    for (u32 i = 0; i < ShadowCascades::kCount; ++i)
        out.fits[i] = rkFitShadowToSlice(camera.view, camera.projection, c.begin[i], c.end[i], in.lightDir,
                                         mBackforwardViewDistance, mapSize);
    out.mapRange[0] = c.split[0];
    out.mapRange[1] = c.split[1];
    out.mapRange[2] = c.split[2];
    out.mapRange[3] = f32(ShadowCascades::kCount);
    // Each map records where the next cascade begins. The last has no successor, so it never hands
    // over.
    out.nextBegin[0] = c.begin[1];
    out.nextBegin[1] = c.begin[2];
    out.nextBegin[2] = kEverywhere;
    std::copy(std::begin(c.rangeGrad), std::end(c.rangeGrad), out.rangeGrad);
    std::copy(std::begin(c.lightPos), std::end(c.lightPos), out.lightPos);
    setVector(out.lightDir, in.lightDir, 0);
    return true;
}

void uCascadeLSM::addProperties(RkPropertyList& list)
{
    uShadow::addProperties(list);
    list.addGroup("CascadeLSM");
    list.add("mShadowSlopeDepthBias", RK_PT_F32, &mShadowSlopeDepthBias, this);
    list.add("mThreshold0", RK_PT_F32, &mThreshold0, this);
    list.add("mThreshold1", RK_PT_F32, &mThreshold1, this);
    list.add("mLSMMaxReduction", RK_PT_F32, &mLSMMaxReduction, this);
    list.add("mLSMReductionCurve", RK_PT_HERMITECURVE, &mLSMReductionCurve, this);
    list.addGroupEnd();
}

// ---- one light-space map

bool uSingleLSM::fitView(const cTrans& trans, u32 mapSize, ShadowView& out, const char** why) const
{
    const TransCamera& camera = trans.camera();
    const f32 nearPlane = rkCameraNearPlane(camera.projection);
    // The range runs from the camera's near plane out to the view distance in depth units. For
    // example, 500 / 10 - 0.1 = 49.9, so farPlane is 50.
    const f32 range = trans.depthScale() > 0.0f ? mShadowViewDistance / trans.depthScale() - nearPlane : -1.0f;
    // This rejects a reach that ends at or before the near plane, NaN and infinity alike.
    if (!(range > 0.0f && std::isfinite(range))) {
        *why = "the shadow view distance gives no range beyond the camera's near plane";
        return false;
    }
    const f32 farPlane = nearPlane + range;
    // oneMap runs first so that the fields set below overwrite its defaults rather than the
    // reverse.
    oneMap(out);
    out.fits[0] = rkFitShadowToSlice(camera.view, camera.projection, nearPlane, farPlane, lightDirection(),
                                     mBackforwardViewDistance, mapSize);
    out.mapRange[0] = farPlane;
    out.rangeGrad[0] = 5.0f / farPlane;
    out.rangeGrad[1] = -4.0f;
    setVector(out.lightDir, lightDirection(), 0);
    return true;
}

void uSingleLSM::addProperties(RkPropertyList& list)
{
    uShadow::addProperties(list);
    list.addGroup("SingleLSM");
    list.addGroupEnd();
}

// ---- uniform

bool uUniformShadow::fitView(const cTrans& trans, u32 mapSize, ShadowView& out, const char** why) const
{
    // The negated test that follows fails on zero, negative or NaN sizes.
    const f32 w = rkFiniteOr(mShadowViewSize[0], 0.0f), h = rkFiniteOr(mShadowViewSize[1], 0.0f);
    if (!(w > 0.0f && h > 0.0f)) {
        *why = "the shadow view size is empty";
        return false;
    }
    oneMap(out);
    const RkVec3 dir = lightDirection();
    // The light view is built about the origin, so eye holds the camera position in light space.
    const RkMatrix44 view = rkShadowLightView({0, 0, 0}, dir);
    // About the camera, moved by whole texels so that shadow edges hold still as it moves.
    const RkVec3 eye = rkTransformPoint(rkRigidInverse(trans.camera().view).translation(), view);
    const f32 tx = w / f32(mapSize), ty = h / f32(mapSize);
    // The centre snaps down to a whole texel. For example, w 1000 on a 1024 map gives tx ≈ 0.977,
    // and eye.x 10.3 snaps to 10 texels, 9.77.
    const f32 cx = std::floor(eye.x / tx) * tx, cy = std::floor(eye.y / ty) * ty;
    // The depth window spans back units on either side of the camera's light-space depth, and
    // never less than kLightMinRange.
    const f32 depth = -eye.z, back = std::max(rkFiniteOr(mBackforwardViewDistance, 0.0f), kLightMinRange);
    const RkMatrix44 projection =
        rkShadowOrtho(cx - 0.5f * w, cx + 0.5f * w, cy - 0.5f * h, cy + 0.5f * h, depth - back, depth + back);
    out.fits[0] = rkShadowFit(view, projection);
    setVector(out.lightDir, dir, 0);
    return true;
}

void uUniformShadow::addProperties(RkPropertyList& list)
{
    uShadow::addProperties(list);
    list.addGroup("Uniform");
    list.add("mShadowViewSize", RK_PT_FLOAT2, mShadowViewSize, this);
    list.addGroupEnd();
}

// ---- spot

bool uSpotShadow::fitView(const cTrans& trans, u32, ShadowView& out, const char** why) const
{
    f32 nearZ, farZ;
    if (!lightReach(trans, mShadowViewDistance, nearZ, farZ, why))
        return false;
    oneMap(out);
    const RkVec3 dir = rkLightDirection(mSpotLightDir);
    // The map's own reach runs from nearZ to farZ along the cone.
    out.fits[0] = rkSpotShadowFit(mSpotLightPos, dir, mSpotLightCone, nearZ, farZ);
    const LightCone cone = LightCone::make(mSpotLightCone, mSpotLightSpread);
    // The cone's outer cosine and scale let receivers fade at the cone's edge as the light does.
    out.spotParam[0] = cone.cosOuter;
    out.spotParam[1] = cone.scale;
    out.spotParam[2] = 1.0f;
    setVector(out.lightDir, dir, 0);
    return true;
}

void uSpotShadow::addProperties(RkPropertyList& list)
{
    uShadow::addProperties(list);
    list.addGroup("Spot");
    list.add("mSpotLightPos", RK_PT_VECTOR3, &mSpotLightPos, this);
    list.add("mSpotLightDir", RK_PT_VECTOR3, &mSpotLightDir, this);
    list.add("mSpotLightCone", RK_PT_F32, &mSpotLightCone, this);
    list.add("mSpotLightSpread", RK_PT_F32, &mSpotLightSpread, this);
    list.addGroupEnd();
}

// ---- point

bool uPointShadow::fitView(const cTrans& trans, u32, ShadowView& out, const char** why) const
{
    f32 nearZ, farZ;
    if (!lightReach(trans, mShadowViewDistance, nearZ, farZ, why))
        return false;
    oneMap(out);
    // This overrides oneMap's count of 1: a cube holds six maps, which rkPointShadowFits writes
    // into fits.
    out.count = 6;
    out.cube = true;
    rkPointShadowFits(mPointLightPos, nearZ, farZ, out.fits);
    out.lightRange[0] = nearZ;
    out.lightRange[1] = farZ;
    // With nearZ a fiftieth of farZ, this is always 1/0.98 ≈ 1.0204.
    out.lightRange[2] = farZ / (farZ - nearZ);
    // w is 1 because this is a position, unlike the directions written with w 0.
    setVector(out.lightPos, mPointLightPos, 1);
    return true;
}

void uPointShadow::addProperties(RkPropertyList& list)
{
    uShadow::addProperties(list);
    list.addGroup("Point");
    list.add("mPointLightPos", RK_PT_VECTOR3, &mPointLightPos, this);
    list.addGroupEnd();
}
