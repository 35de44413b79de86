/*
 * Each light first checks that its parent is shown in the view's scene, then runs the base light's
 * direct; false means no light there.
 */
#include "model/synchro_lights.h"

RK_REGISTER_CLASS(uSynchroPointLight, uPointLight)
RK_REGISTER_CLASS(uSynchroSpotLight, uSpotLight)

bool uSynchroPointLight::direct(const LightTarget& target, const LightView& view, DirectLight& out) const
{
    return rkAnchorShown(mParent, view.scene) && uPointLight::direct(target, view, out);
}

bool uSynchroSpotLight::direct(const LightTarget& target, const LightView& view, DirectLight& out) const
{
    return rkAnchorShown(mParent, view.scene) && uSpotLight::direct(target, view, out);
}
