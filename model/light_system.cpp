#include "model/light_system.h"

RK_REGISTER_CLASS(sLight, cSystem)
