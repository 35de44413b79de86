#pragma once
// A light from one point into a cone: full within the inner cone (mCone - mSpread), none
// outside mCone, fading with distance as a point light does. Angles are degrees. With
// mTargetMode 0 it shines along mDir; otherwise towards mTargetPos, which follows the target
// unit's joint when one is set. mPos follows the parent's joint as a point light's does.
#include "model/light_anchor.h"
#include "model/light_unit.h"

class uSpotLight : public uLight {
    RK_CLASS(uSpotLight)

public:
    enum : u32 { TARGET_DIRECTION = 0, TARGET_POINT = 1 };

    uSpotLight() : uLight(KIND_SPOT) {}
    bool direct(const LightTarget& target, const LightView& view, DirectLight& out) const override;
    void addProperties(RkPropertyList& list) override;

    RkVec3 worldPosition() const { return mParent.point(mPos); }
    // The direction it shines in now (unit; straight down when it has none).
    RkVec3 worldDirection() const;
    uCoord* parent() const { return mParent.unit(); }
    void setParent(uCoord* unit) { mParent.setUnit(unit); }
    uCoord* target() const { return mTarget.unit(); }
    void setTarget(uCoord* unit) { mTarget.setUnit(unit); }

    // Published members.
    RkVec3 mPos;
    RkVec3 mDir{0, -1, 0};
    RkVec3 mTargetPos;
    u32 mTargetMode = TARGET_DIRECTION;
    LightAnchor mParent; // "mpParent", "mParentNo"
    LightAnchor mTarget; // "mpTarget", "mTargetNo"
    f32 mStart = 1.0f;
    f32 mEnd = 10.0f;
    f32 mCone = 45.0f;
    f32 mSpread = 15.0f;

protected:
    // mDir turns with the parent's joint (the synchro spot light).
    bool mDirFollowsParent = false;
};
