#pragma once
// The light system: light registries and their selection per model (placeholder until lights
// exist: it only keeps its place in the system order).
#include "foundation/system.h"

class sLight : public cSystem {
    QT_SYSTEM_BODY(sLight)
};
