#include "sound/sound_system.h"

RK_REGISTER_CLASS(sSoundN, cSystem)
