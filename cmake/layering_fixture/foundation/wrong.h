#pragma once
// Deliberately wrong: the foundation may not see the graphics device.
#include "render/device/device.h"
