#pragma once
// The font system: glyph-texture fonts and text drawing (placeholder until fonts exist: it only
// keeps its place in the frame).
#include "foundation/system.h"

class sFont : public cSystem {
    QT_SYSTEM_BODY(sFont)
};
