#pragma once
// The primitive batcher: immediate sprites, lines and triangles drawn in batches (placeholder
// until the batcher exists: it only keeps its place in the frame).
#include "foundation/system.h"

class sPrim : public cSystem {
    QT_SYSTEM_BODY(sPrim)
    void frameStart() {}
};
