#pragma once
// Frame capture to picture and video files (placeholder until capture exists: it only keeps its
// place in the frame).
#include "foundation/system.h"

class sCapture : public cSystem {
    QT_SYSTEM_BODY(sCapture)
};
