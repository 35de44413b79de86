#pragma once
// The draw context the render system hands units: the scene being drawn, its kind as the mode
// mask, and the recorder the unit records into.
#include "render/commands/trans.h"
#include "scene/unit.h"

struct cTransDrawContext : cDrawContext {
    cTrans* mpTrans = nullptr;
};

// The recorder of a context the render system made (every context a unit's draw receives).
inline cTrans& transOf(cDrawContext& context) { return *static_cast<cTransDrawContext&>(context).mpTrans; }
