#pragma once
// The size and place of the window's client area at start-up.
#include "foundation/types.h"

struct RkClientSize {
    s32 width = 0, height = 0;
    friend bool operator==(const RkClientSize&, const RkClientSize&) = default;
};

struct RkWindowRect {
    s32 left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const RkWindowRect&, const RkWindowRect&) = default;
};

constexpr RkClientSize kRkDefaultClientSize{1280, 720};
constexpr RkClientSize kRkMinimumClientSize{640, 360};
constexpr RkClientSize kRkMaximumClientSize{4096, 4096};

// The smallest multiple of 8 not below `value` (0 and below stay as they are).
s32 rkRoundUpTo8(s32 value);

// The client size the "Resolution" setting asks for: "<width>x<height>" in decimal, where either
// part may be left out to keep the default's. A missing or "Unknown" text gives the default; so
// does any other text, or a size outside the minimum and maximum client sizes.
RkClientSize rkClientSizeOfResolution(const char* text);

// Shrinks a client size that the desktop cannot hold: the width becomes the desktop's (rounded up
// to a multiple of 8) with a 16:9 height, then a height still too tall becomes the desktop's
// (rounded up to a multiple of 8).
RkClientSize rkFitClientSizeToDesktop(RkClientSize client, RkClientSize desktop);

// The outer window rectangle of that size: centred across the desktop, 16 pixels below the
// vertical centre.
RkWindowRect rkStartWindowRect(RkClientSize outer, RkClientSize desktop);
