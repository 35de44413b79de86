#pragma once
// The shapes of shadow lights and their strength at a point p (mIntensity x a factor 0-1).
// Distances fade as light does (model/light_falloff.h): full up to mStart, none beyond mEnd,
// linear between; an mEnd at or before mStart is a hard edge at mStart (mStart itself full).
//   uPointShadowLight    d = |p - mPos|
//   uCapsuleShadowLight  d = the distance from p to the segment mPosA-mPosB
//   uSpotShadowLight     the point's fade, times the cone's as a spot light's: none outside mCone, full inside
//                        mCone - mSpread, linear in the cosine between; mSpread 0 is a hard
//                        edge, mCone 0 shadows nothing. The apex counts as on the axis. It aims
//                        along mDir (mTargetMode 0) or at mTargetPos, as a spot light does.
//   uCuboidShadowLight   s = the signed distance from the box's surface: minus the depth to the
//                        nearest face inside, the straight distance to the box outside (corners
//                        rounded). Full where s <= mStart - mDecayStart, none where s >= mEnd,
//                        linear between: with mStart and mDecayStart 0 the box is full and the
//                        shadow fades out mEnd beyond its faces; mDecayStart starts the fade that
//                        far inside the faces, mStart that far outside them.
// Positions are in the parent's joint space (mpParent, mParentNo) while it lives; the spot's
// direction and the box's axes turn with it too.
#include "model/light_anchor.h"
#include "model/light_cuboid.h"
#include "model/shadow_light.h"

class uPointShadowLight : public uShadowLight {
    RK_CLASS(uPointShadowLight)

public:
    f32 strengthAt(const RkVec3& point) const override;
    void addProperties(RkPropertyList& list) override;

    RkVec3 mPos;
    f32 mStart = 1.0f;
    f32 mEnd = 10.0f;
};

class uCapsuleShadowLight : public uShadowLight {
    RK_CLASS(uCapsuleShadowLight)

public:
    f32 strengthAt(const RkVec3& point) const override;
    void addProperties(RkPropertyList& list) override;

    RkVec3 mPosA;
    RkVec3 mPosB{0, 1, 0};
    f32 mStart = 1.0f;
    f32 mEnd = 10.0f;
};

class uSpotShadowLight : public uShadowLight {
    RK_CLASS(uSpotShadowLight)

public:
    f32 strengthAt(const RkVec3& point) const override;
    void addProperties(RkPropertyList& list) override;

    RkVec3 worldPosition() const { return mParent.point(mPos); }
    RkVec3 worldDirection() const;

    RkVec3 mPos;
    RkVec3 mDir{0, -1, 0};
    RkVec3 mTargetPos;
    u32 mTargetMode = 0;
    LightAnchor mTarget; // "mpTarget", "mTargetNo"
    f32 mStart = 1.0f;
    f32 mEnd = 10.0f;
    f32 mCone = 45.0f;
    f32 mSpread = 15.0f;
};

class uCuboidShadowLight : public uShadowLight, public LightCuboid {
    RK_CLASS(uCuboidShadowLight)

public:
    f32 strengthAt(const RkVec3& point) const override;
    void addProperties(RkPropertyList& list) override;

    f32 mStart = 0.0f;
    f32 mEnd = 1.0f;
};
