/*
 * Derives the selection's view from a scene and a camera matrix; a singular or non-finite camera
 * keeps the default eye and forward.
 */
#include "model/light_target.h"

#include "foundation/math_view.h"
#include "model/light_falloff.h"

LightView LightView::fromCamera(u32 scene, const RkMatrix44& view)
{
    LightView v;
    v.scene = scene;
    RkMatrix44 camera;
    if (rkInverse(view, camera) && rkIsFinite(camera.translation())) {
        v.eye = camera.translation();
        // Cameras look down their own -z.
        v.forward = rkLightDirection(-camera.axis(2), {0, 0, -1});
    }
    return v;
}
