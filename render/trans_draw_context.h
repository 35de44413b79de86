#pragma once
// The draw context the render system hands units: the scene being drawn, its kind as the mode
// mask, the recorder the unit records into, and the scene's images when it is drawn into the
// frame (render/render_scene_image.h).
#include "render/commands/trans.h"
#include "render/render_scene_image.h"
#include "scene/unit.h"

struct cTransDrawContext : cDrawContext {
    cTrans* mpTrans = nullptr;
    const RenderSceneImage* mpSceneImage = nullptr; // null: the scene draws into a render target
};

// The recorder of a context the render system made (every context a unit's draw receives).
inline cTrans& transOf(cDrawContext& context) { return *static_cast<cTransDrawContext&>(context).mpTrans; }
// The scene's images, or null when the scene has none.
inline const RenderSceneImage* sceneImageOf(cDrawContext& context)
{
    return static_cast<cTransDrawContext&>(context).mpSceneImage;
}
