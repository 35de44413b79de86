#pragma once
// A light from infinitely far: the same direction and strength everywhere. mDir points from
// the scene towards the light (a shadow following it takes the negated direction).
#include "model/light_unit.h"

class uInfiniteLight : public uLight {
    RK_CLASS(uInfiniteLight)

public:
    uInfiniteLight() : uLight(KIND_INFINITE) {}
    bool direct(const LightTarget& target, const LightView& view, DirectLight& out) const override;
    void addProperties(RkPropertyList& list) override;

    // Published member: towards the light; a zero-length direction means straight up.
    RkVec3 mDir{0, 1, 0};
};
