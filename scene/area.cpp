/*
 * Registers cArea as abstract, so the area tree walk never instantiates it.
 */
#include "scene/area.h"

RK_REGISTER_ABSTRACT_CLASS(cArea, RkObject)
