/*
 * Registers the game-pad system class with its base, cSystem, and nothing more.
 */
#include "input/pad.h"

RK_REGISTER_CLASS(sPad, cSystem)
