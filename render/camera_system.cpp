#include "render/camera_system.h"

#include "foundation/property.h"

RK_REGISTER_CLASS(sCamera, cSystem)

void sCamera::addProperties(RkPropertyList& list) { list.add("mBlankColor", RK_PT_COLOR, &mBlankColor, this); }
