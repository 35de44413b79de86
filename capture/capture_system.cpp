#include "capture/capture_system.h"

RK_REGISTER_CLASS(sCapture, cSystem)
