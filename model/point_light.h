#pragma once
// A light from one point, full up to mStart and fading to nothing at mEnd. Attached to a
// coordinate unit (and one of its joints), mPos is in that joint's space.
#include "model/light_anchor.h"
#include "model/light_unit.h"

class uPointLight : public uLight {
    RK_CLASS(uPointLight)

public:
    uPointLight() : uLight(KIND_POINT) {}
    bool direct(const LightTarget& target, const LightView& view, DirectLight& out) const override;
    void addProperties(RkPropertyList& list) override;

    // Where the light stands in the world now.
    RkVec3 worldPosition() const { return mParent.point(mPos); }
    uCoord* parent() const { return mParent.unit(); }
    void setParent(uCoord* unit) { mParent.setUnit(unit); }

    // Published members.
    RkVec3 mPos;
    f32 mStart = 1.0f;
    f32 mEnd = 10.0f;
    LightAnchor mParent; // "mpParent", its joint "mParentNo"
};
