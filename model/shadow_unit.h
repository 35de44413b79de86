#pragma once
// The shadow-map unit: draws the casting models of its shadow group into depth maps seen from a
// light, once a frame for every scene it takes part in, and hands the maps with their
// projections to the receiving models' materials (model/shadow_receiving.h).
//
// Each frame and scene, the first drawing that asks (frameFor) fits the maps to the scene's
// camera (the kind's fitView), takes the maps from the temporary pool and one sub-scene per map,
// and records each sub-scene's target and clear; models whose mShadowCastGroup shares a bit with
// mShadowGroup then draw themselves into those sub-scenes (scene kind 8, "ShadowCast"), and the
// ones whose mShadowRecvGroup does receive. A frame whose fitting fails (cascade thresholds that
// do not increase, no range) or whose maps cannot be had (a size the device refuses, a full
// pool, no sub-scenes left) has no shadow, and says why once on standard error until the
// shadow works again.
//
// Maps are G32R32F images of the light-space depth z and z^2 (the caster technique writes both),
// cleared to 1: depth maps compare with z, variance maps (mShadowMapType 1) take both moments,
// in G16R16F without mVSMHighPrecision.
//
// mMapSize, mBlockerMapSize: 0 512, 1 1024, 2 2048, 3 4096 texels a side.
// mPCF: 0 one sample, 1 filtered by LwShadowRandomTable turned by the noise texture.
// Blocker maps (mBlockerEnable, flat depth maps filtered by PCF): each map has a coarser twin of
// mBlockerMapSize texels, drawn by the same casters in a "ShadowBlock" sub-scene (kind 128).
// Receivers search it for the mean depth of the casters between them and the light, and widen
// their filter with the distance to those casters: shadows are sharp where a caster touches
// the ground and soften away from it (content/shader/material/shadow.glsl). Where the search
// finds no caster the pixel is lit without filtering.
// Variance maps: the lit probability p of the variance test (variance at least mVarianceEpsilon)
// loses its lowest mDispersion (against light bleeding between overlapping casters) and is
// raised to mPmaxPower. mVSMBlurType, mPCFType, mShadowType, mViewDepthBias and mAlphaThreshold
// are kept and published but draw nothing different. mForceHiZ has no effect: OpenGL leaves
// hierarchical depth to the driver.
#include <mutex>

#include "foundation/math_hermite_curve.h"
#include "model/shadow_projection.h"
#include "render/commands/trans.h"
#include "scene/unit.h"
#include "scene/unit_handle.h"

class rTexture;

// What one scene's maps are in one frame: the projections and the receivers' parameters.
struct ShadowView {
    static constexpr u32 kMaxMaps = 6;
    u32 count = 1; // maps (the six faces of a cube map)
    bool cube = false;
    ShadowFit fits[kMaxMaps];
    f32 mapRange[4] = {};   // LwShadowMapRange: view depths where the maps end; w: the map count
    f32 rangeGrad[4] = {};  // LwShadowMapRangeGrad: the fade out, clamp(depth x + y, 0, 1)
    f32 lightPos[4] = {};   // LwShadowLightPos: the cascades' slope bias; cube maps: the light
    f32 lightDir[4] = {};   // LwShadowLightDir: the direction the light shines
    f32 lightRange[4] = {}; // LwShadowLightRange: cube maps' near, far and far / (far - near)
    f32 spotParam[4] = {};  // LwShadowSpotLightParam: cos(cone / 2), the edge scale, 1 for a spot
    f32 nextBegin[3] = {};  // where the next map begins (the blend into it), as view depths
};

// One frame of one scene.
struct ShadowFrame {
    u32 frame = ~0u;
    bool on = false;
    u32 firstSubScene = cTrans::kNoSubScene; // the maps' casting sub-scenes, then the blockers'
    u32 mapSize = 0;
    u32 blockerSize = 0; // 0: no blocker maps this frame
    ShadowView view;
};

class uShadow : public cUnit {
    RK_ABSTRACT_CLASS(uShadow)

public:
    enum : u32 { MAP_DEPTH = 0, MAP_VARIANCE = 1 };
    static constexpr u32 kMaxScenes = 8;

    ~uShadow() override;

    void move() override;
    // Prepares the scene's maps, when no model has yet.
    void draw(cDrawContext& context) override;
    void addProperties(RkPropertyList& list) override;

    // Fits the maps to the camera of `trans`' scene; false, with `why`, for no shadow.
    virtual bool fitView(const cTrans& trans, u32 mapSize, ShadowView& out, const char** why) const = 0;

    // The scene's maps this frame, prepared on the first call (from any recording thread); null
    // when the shadow is off in it.
    const ShadowFrame* frameFor(cTrans& trans);
    // Opens the casting sub-scene of map `map` in `trans` (its blocker map's with `blocker`),
    // seen from the light; the caller draws and ends it.
    bool beginCasting(cTrans& trans, const ShadowFrame& frame, u32 map, bool blocker = false) const;
    cTrans::TextureBase* map(u32 index) const;
    cTrans::TextureBase* blockerMap(u32 index) const;
    u32 mapSize() const;

    // Published members.
    u32 mShadowGroup = 0;
    u32 mShadowType = 0;
    u32 mMapSize = 1;
    u32 mBlockerMapSize = 0;
    RkVec3 mInfiniteLightDir{0, -1, 0};
    f32 mShadowViewDistance = 8192.0f;
    f32 mShadowDepthBias = 0.0f;
    f32 mViewDepthBias = 0.0f;
    f32 mAlphaThreshold = 0.125f;
    f32 mBackforwardViewDistance = 4000.0f;
    bool mForceHiZ = false;
    bool mBlockerEnable = false;
    u32 mPCF = 1;
    f32 mRandomPCFRadius = 0.0085f;
    f32 mBorderGradation = 0.35f;
    bool mTargetLightEnable = false;
    cUnitHandle mpTargetLight;
    // Variance maps.
    u32 mShadowMapType = MAP_DEPTH;
    bool mVSMHighPrecision = true;
    u32 mVSMBlurType = 0;
    f32 mDispersion = 0.0f;
    f32 mVarianceEpsilon = 0.00002f;
    f32 mPmaxPower = 1.0f;
    u32 mPCFType = 0;

protected:
    uShadow();
    // The light direction in use: mInfiniteLightDir at unit length (straight down without one).
    RkVec3 lightDirection() const;

private:
    // A set of maps kept from frame to frame while their size and kind stay: flat ones from the
    // temporary pool under the unit's own names, a cube map made for the unit.
    struct MapSet {
        cTrans::TextureBase* maps[3] = {};
        u32 count = 0;
        u32 size = 0;
        bool cube = false;
        RdFormat format = RdFormat::G32R32F;

        bool take(const uShadow* owner, const char* kind, u32 wanted, u32 size, bool cube, RdFormat format);
        void release(const uShadow* owner, const char* kind);
    };

    // Says `why` on standard error, once until a frame works again.
    void report(const char* why);

    std::mutex mFrameLock;
    ShadowFrame mFrames[kMaxScenes];
    MapSet mMaps;
    MapSet mBlockerMaps;
    const char* mReported = nullptr;
};

// Every live shadow-map unit, in the order made. Changed only as units are made and deleted.
u32 rkShadowCount();
uShadow* rkShadowAt(u32 index);
// The texels a side of map-size setting `setting`; 0 for none.
u32 rkShadowMapTexels(u32 setting);
