#pragma once
// The sound system: voices, the mixer and its threads (placeholder until the mixer exists: it
// only keeps its place in the frame).
#include "foundation/system.h"

class sSoundN : public cSystem {
    QT_SYSTEM_BODY(sSoundN)
};
