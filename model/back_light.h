#pragma once
// A rim light: an infinite light that always comes from straight behind the model as the
// camera sees it, shining towards the camera, so it lights the model's outline. A model at the
// camera's own place takes it from ahead of the camera.
#include "model/light_unit.h"

class uBackLight : public uLight {
    RK_CLASS(uBackLight)

public:
    uBackLight() : uLight(KIND_INFINITE) {}
    bool direct(const LightTarget& target, const LightView& view, DirectLight& out) const override;
};
