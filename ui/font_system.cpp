#include "ui/font_system.h"

RK_REGISTER_CLASS(sFont, cSystem)
