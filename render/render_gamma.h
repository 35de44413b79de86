#pragma once
// The display gamma ramp of the "Gamma" setting.
#include "render/device/device_types.h"

// Entry i = floor(65535 * (i / 256) ^ (1 / gamma)) for all three channels. A gamma of zero or
// below (or not a number) gives the identity curve of gamma 1, never an infinite exponent.
RdGammaRamp renderGammaRamp(f32 gamma);
