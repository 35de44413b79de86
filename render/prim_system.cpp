#include "render/prim_system.h"

RK_REGISTER_CLASS(sPrim, cSystem)
