#pragma once
// An ambient light of two halves: mColor from the side mDir points to (the sky), mRevColor from
// the other (the ground), blending across the horizon. It only adds to the ambient term, and
// reaches every model.
#include "model/light_unit.h"

class uHemiSphereLight : public uLight {
    RK_CLASS(uHemiSphereLight)

public:
    uHemiSphereLight() : uLight(KIND_OTHER) { mAttr = ATTR_AMBIENT; }
    void addHarmonics(const LightTarget& target, const LightView& view, f32 dimming,
                      LightHarmonics& out) const override;
    void addProperties(RkPropertyList& list) override;

    // mRevColor.rgb x mDiffuseFactor, negated as the colour is.
    RkVec3 reverseColor() const;

    // Published members.
    RkVec4 mRevColor{0, 0, 0, 1};
    RkVec3 mDir{0, 1, 0};
};
