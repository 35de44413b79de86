#pragma once
// The display side of the render system: the list of offered display modes, the render size a
// stored resolution gives, and where the rendered image lands in the back buffer.
#include <vector>

#include "render/device/device_types.h"

// One offered mode: labelled by its render size ("%dx%d"), shown in a display mode of possibly
// greater height.
struct RenderModeEntry {
    char label[24];
    u32 modeWidth, modeHeight;
    u32 renderWidth, renderHeight;
    u32 refreshRate;
};

struct RenderRateEntry {
    char label[16]; // "%dHz"
    u32 rate;
    u32 modes; // display modes seen at the rate
};

struct RenderModeList {
    static constexpr u32 kMaxEntries = 64;
    static constexpr u32 kMaxRates = 8;
    RenderModeEntry entries[kMaxEntries];
    u32 entryCount = 0;
    RenderRateEntry rates[kMaxRates];
    u32 rateCount = 0;
    u32 displayWidth = 0, displayHeight = 0; // the largest mode by area, taken as the panel's size
    u32 rate = 0;                            // the refresh rate the entries are for
};

// Every mode of at least 640 x 480 with a width divisible by 8 is offered at the render sizes of
// four aspect classes (16:9, 16:10, 4:3 and its own) that it is tall enough for, at the
// requested rate; when that gives nothing, at the rate with the most modes.
RenderModeList renderBuildModeList(const std::vector<RdDisplayMode>& modes, u32 requestedRate);
// The entry whose render size is nearest (width and height differences added); the first on a
// tie; -1 for an empty list.
s32 renderNearestMode(const RenderModeList& list, u32 width, u32 height);
// The entry with this label, or -1.
s32 renderFindMode(const RenderModeList& list, const char* label);

// The full-screen render size from the stored "Resolution" text (null when none is stored):
// "<width>x<height>", or "Unknown". Sizes the desktop cannot show are cut to it: the width
// rounded to 8 with a 16:9 height, then the height.
void renderFullScreenSize(const char* resolution, u32 desktopWidth, u32 desktopHeight, u32* width, u32* height);

// Where the image lands in the back buffer. Windowed: the render size at the origin. Full
// screen: the whole back buffer, or with aspect adjustment the render size corrected for the
// shape of the mode's pixels on a panel of the largest mode's size, centred.
RdRect renderPresentRect(bool fullScreen, bool adjustAspect, u32 largestWidth, u32 largestHeight, u32 modeWidth,
                         u32 modeHeight, u32 renderWidth, u32 renderHeight);
