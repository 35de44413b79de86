#pragma once
// The game-pad system: it holds its place among the systems and reads no device.
#include "foundation/system.h"

class sPad : public cSystem {
    QT_SYSTEM_BODY(sPad)
};
