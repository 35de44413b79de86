/*
 * Registers the test layout unit under uSprLayout with the class system.
 */
#include "ui/sprite_layout_testing.h"

RK_REGISTER_CLASS(sprtest::tLayoutUnit, uSprLayout)
