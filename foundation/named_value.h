#pragma once
// A value with the name it goes by in settings and menus; tables of them end with a null name.
#include "foundation/types.h"

struct RkNamedValue {
    const char* name;
    s32 value;
};
