#pragma once
// Client pixels to the pixels of the rendered picture, which may be scaled and letterboxed
// inside the client area.
#include "input/input_state.h"

// (client - area start) x render size / area size, truncated towards zero; an area of zero
// width or height leaves the client coordinates as they are.
void rkCursorToRender(s32 clientX, s32 clientY, const RkPresentArea& area, s32& x, s32& y);
