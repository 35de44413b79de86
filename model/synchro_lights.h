#pragma once
// Point and spot lights that go with their parent unit: while a parent is set, they light only
// where that parent is shown (alive, active, drawable and drawn in the scene), so a lamp's light
// goes out with the lamp; the synchro spot light's mDir also turns with the parent's joint (a
// torch in a hand). Without a parent they are plain point and spot lights.
#include "model/point_light.h"
#include "model/spot_light.h"

class uSynchroPointLight : public uPointLight {
    RK_CLASS(uSynchroPointLight)

public:
    bool direct(const LightTarget& target, const LightView& view, DirectLight& out) const override;
};

class uSynchroSpotLight : public uSpotLight {
    RK_CLASS(uSynchroSpotLight)

public:
    uSynchroSpotLight() { mDirFollowsParent = true; }
    bool direct(const LightTarget& target, const LightView& view, DirectLight& out) const override;
};
