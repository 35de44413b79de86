/*
 * Aims the rim light along the line from the eye to the model, using the camera's forward when the
 * two meet. It always reaches.
 */
#include "model/back_light.h"

RK_REGISTER_CLASS(uBackLight, uLight)

bool uBackLight::direct(const LightTarget& target, const LightView& view, DirectLight& out) const
{
    out = DirectLight::fromDirection(rkLightDirection(target.center - view.eye, view.forward));
    return true;
}
