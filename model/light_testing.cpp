/*
 * Registers the fixed-strength test shadow light as a uShadowLight class.
 */
#include "model/light_testing.h"

RK_REGISTER_CLASS(tFixedShadowLight, uShadowLight)
