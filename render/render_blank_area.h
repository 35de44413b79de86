#pragma once
// The part of the frame no viewport covers, as rectangles the blank colour clears.
#include <vector>

#include "render/device/device_types.h"

// `area` less every rectangle of `covered`, as rectangles that do not overlap (none when nothing
// is left). Empty or inverted rectangles cover nothing.
void renderUncoveredRects(const RdRect& area, const RdRect* covered, u32 count, std::vector<RdRect>& out);
