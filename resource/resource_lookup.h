#pragma once
// Finding a resource that another one names, without stopping the program when its file is
// missing (asking the resource system for a missing file is fatal).
#include "resource/resource_system.h"

// The first of `types` (in order) already held by the resource system at `path`, else the
// first whose file exists, loaded: a counted reference, or null when none is there or loads.
cResource* rkFindOrLoadResource(sResource& resources, const RkClassInfo* const* types, u32 typeCount, const char* path);
