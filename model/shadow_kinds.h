#pragma once
// The kinds of shadow-map units, each fitting its maps its own way (model/shadow_unit.h):
//   uCascadeLSM     three maps for an infinite light, near, middle and far, over the camera's
//                   view (model/shadow_projection.h has the cascade arithmetic)
//   uSingleLSM      one map for an infinite light over the whole view distance
//   uUniformShadow  one map of mShadowViewSize world units about the camera, for an infinite
//                   light, mBackforwardViewDistance deep on either side
//   uSpotShadow     a perspective map from mSpotLightPos along mSpotLightDir, mSpotLightCone wide;
//                   receivers fade out at the cone's edge over mSpotLightSpread
//   uPointShadow    a cube map about mPointLightPos
// Spot and point maps reach mShadowViewDistance (in depth units, as the cascades count it) from
// the light, and begin a fiftieth of that out.
#include "model/shadow_unit.h"

class uCascadeLSM : public uShadow {
    RK_CLASS(uCascadeLSM)

public:
    bool fitView(const cTrans& trans, u32 mapSize, ShadowView& out, const char** why) const override;
    void addProperties(RkPropertyList& list) override;

    f32 mShadowSlopeDepthBias = 0.0f;
    f32 mThreshold0 = 1.0f / 12.0f;
    f32 mThreshold1 = 0.25f;
    f32 mLSMMaxReduction = 0.0f;
    RkHermiteCurve mLSMReductionCurve = RkHermiteCurve::identity();
};

class uSingleLSM : public uShadow {
    RK_CLASS(uSingleLSM)

public:
    bool fitView(const cTrans& trans, u32 mapSize, ShadowView& out, const char** why) const override;
    void addProperties(RkPropertyList& list) override;
};

class uUniformShadow : public uShadow {
    RK_CLASS(uUniformShadow)

public:
    bool fitView(const cTrans& trans, u32 mapSize, ShadowView& out, const char** why) const override;
    void addProperties(RkPropertyList& list) override;

    f32 mShadowViewSize[2] = {1000.0f, 1000.0f}; // width, height
};

class uSpotShadow : public uShadow {
    RK_CLASS(uSpotShadow)

public:
    bool fitView(const cTrans& trans, u32 mapSize, ShadowView& out, const char** why) const override;
    void addProperties(RkPropertyList& list) override;

    RkVec3 mSpotLightPos{0, 10, 0};
    RkVec3 mSpotLightDir{0, -1, 0};
    f32 mSpotLightCone = 45.0f;
    f32 mSpotLightSpread = 15.0f;
};

class uPointShadow : public uShadow {
    RK_CLASS(uPointShadow)

public:
    bool fitView(const cTrans& trans, u32 mapSize, ShadowView& out, const char** why) const override;
    void addProperties(RkPropertyList& list) override;

    RkVec3 mPointLightPos{0, 10, 0};
};
