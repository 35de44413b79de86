/*
 * Builds the list of offered render sizes from the display modes and answers lookups on it.
 * renderBuildModeList first tallies refresh rates and the largest mode by area, then has collect
 * fill the entries for one rate. renderNearestMode and renderFindMode only read a finished list.
 * renderFullScreenSize turns the stored resolution text into a render size that fits the desktop,
 * and renderPresentRect places that size inside the back buffer.
 */
#include "render/display_modes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Each side parsed from the resolution text must lie in 1..kMaxRenderSize, or that side keeps its
// default.
constexpr u32 kMaxRenderSize = 16384;

// Target heights of the aspect classes for a mode, each rounded down to an even number.
u32 targetHeight(u32 aspectClass, const RdDisplayMode& mode)
{
    u32 h = 0;
    switch (aspectClass) {
    case 0: h = mode.width * 9 / 16 + 1; break;
    case 1: h = mode.width * 10 / 16 + 1; break;
    case 2: h = mode.width * 3 / 4 + 1; break;
    default: h = mode.height + 1; break;
    }
    // Adding 1 and clearing bit 0 turns an odd height into the next even one and leaves an even
    // one unchanged. For example, width 1368 at 16:9 gives 769, which becomes 770. An odd mode
    // height in class 3 therefore targets more than the mode has, so that mode is never offered at
    // its own size.
    return h & ~1u;
}

bool usable(const RdDisplayMode& mode) { return mode.width >= 640 && mode.height >= 480 && mode.width % 8 == 0; }

bool collect(const std::vector<RdDisplayMode>& modes, u32 rate, RenderModeList& list)
{
    list.entryCount = 0;
    for (u32 aspectClass = 0; aspectClass < 4; ++aspectClass) {
        for (const RdDisplayMode& mode : modes) {
            u32 h = targetHeight(aspectClass, mode);
            // The display mode must be at least as tall as the target, so the render image fits
            // inside it.
            if (!usable(mode) || mode.refreshRate != rate || mode.height < h)
                continue;
            RenderModeEntry* same = nullptr;
            for (u32 i = 0; i < list.entryCount; ++i)
                if (list.entries[i].renderWidth == mode.width && list.entries[i].renderHeight == h)
                    same = &list.entries[i];
            // A render size seen before keeps the shortest display mode that holds it.
            if (same) {
                if (mode.height < same->modeHeight) {
                    same->modeWidth = mode.width;
                    same->modeHeight = mode.height;
                }
                continue;
            }
            // Once the list is full, new sizes are dropped, but existing entries can still move to
            // a shorter mode.
            if (list.entryCount == RenderModeList::kMaxEntries)
                continue;
            RenderModeEntry& e = list.entries[list.entryCount++];
            e = {{}, mode.width, mode.height, mode.width, h, rate};
            std::snprintf(e.label, sizeof e.label, "%ux%u", e.renderWidth, e.renderHeight);
        }
    }
    // The key packs width above height, so entries sort by width and then height: 1280x720,
    // 1280x800, 1920x1080.
    std::sort(list.entries, list.entries + list.entryCount, [](const RenderModeEntry& a, const RenderModeEntry& b) {
        return (a.renderWidth << 16 | a.renderHeight) < (b.renderWidth << 16 | b.renderHeight);
    });
    // The rate is stored even when no entry matched it.
    list.rate = rate;
    return list.entryCount > 0;
}

} // namespace

RenderModeList renderBuildModeList(const std::vector<RdDisplayMode>& modes, u32 requestedRate)
{
    RenderModeList list;
    u64 largestArea = 0;
    for (const RdDisplayMode& mode : modes) {
        if (!usable(mode))
            continue;
        RenderRateEntry* rate = nullptr;
        for (u32 i = 0; i < list.rateCount; ++i)
            if (list.rates[i].rate == mode.refreshRate)
                rate = &list.rates[i];
        // Rates beyond kMaxRates get no slot, so their modes are counted nowhere.
        if (!rate && list.rateCount < RenderModeList::kMaxRates) {
            rate = &list.rates[list.rateCount++];
            *rate = {{}, mode.refreshRate, 0};
            std::snprintf(rate->label, sizeof rate->label, "%uHz", mode.refreshRate);
        }
        if (rate)
            ++rate->modes;
        // The area is taken in 64 bits so that the product cannot wrap. On equal areas the first
        // mode is kept.
        u64 area = u64(mode.width) * mode.height;
        if (area > largestArea) {
            largestArea = area;
            list.displayWidth = mode.width;
            list.displayHeight = mode.height;
        }
    }
    // At most eight rates: an insertion sort (std::sort here trips a false bounds warning).
    for (u32 i = 1; i < list.rateCount; ++i)
        for (u32 j = i; j > 0 && list.rates[j].rate < list.rates[j - 1].rate; --j)
            std::swap(list.rates[j], list.rates[j - 1]);
    // Rates are sorted ascending and the comparison is strict, so a tie on mode count falls back
    // to the lowest rate.
    if (!collect(modes, requestedRate, list) && list.rateCount > 0) {
        const RenderRateEntry* most = &list.rates[0];
        for (u32 i = 1; i < list.rateCount; ++i)
            if (list.rates[i].modes > most->modes)
                most = &list.rates[i];
        collect(modes, most->rate, list);
    }
    return list;
}

s32 renderNearestMode(const RenderModeList& list, u32 width, u32 height)
{
    s32 best = -1;
    u64 bestDistance = 0;
    for (u32 i = 0; i < list.entryCount; ++i) {
        const RenderModeEntry& e = list.entries[i];
        // The differences are taken as signed 64-bit values so that an unsigned subtraction cannot
        // wrap.
        u64 distance = u64(std::abs(s64(e.renderWidth) - s64(width))) + u64(std::abs(s64(e.renderHeight) - s64(height)));
        if (best < 0 || distance < bestDistance) {
            best = s32(i);
            bestDistance = distance;
        }
    }
    return best;
}

s32 renderFindMode(const RenderModeList& list, const char* label)
{
    for (u32 i = 0; label && i < list.entryCount; ++i)
        if (strcasecmp(list.entries[i].label, label) == 0)
            return s32(i);
    return -1;
}

void renderFullScreenSize(const char* resolution, u32 desktopWidth, u32 desktopHeight, u32* width, u32* height)
{
    u32 w = 1280, h = 720;
    // "1600x900" yields 1600x900, while "1600" alone keeps the height at 720. With no text, the
    // desktop size is used unless it is larger than 1280x720 on both sides.
    if (resolution && *resolution && strcasecmp(resolution, "Unknown") != 0) {
        // A number that is missing, zero or absurd keeps the default for that side.
        char* end = nullptr;
        unsigned long parsed = std::strtoul(resolution, &end, 10);
        if (end != resolution && parsed > 0 && parsed <= kMaxRenderSize)
            w = u32(parsed);
        if (const char* x = std::strpbrk(resolution, "xX")) {
            parsed = std::strtoul(x + 1, &end, 10);
            if (end != x + 1 && parsed > 0 && parsed <= kMaxRenderSize)
                h = u32(parsed);
        }
    } else if (!(w < desktopWidth && h < desktopHeight)) {
        w = desktopWidth;
        h = desktopHeight;
    }
    // For a 1366x768 desktop and "1920x1080", w becomes 1368 and h becomes 85*9=765, rounded up to
    // 768. Rounding up to 8 can leave w up to 7 past the desktop.
    if (w > desktopWidth) {
        w = (desktopWidth + 7) & ~7u;
        h = (w / 16 * 9 + 7) & ~7u;
    }
    if (h > desktopHeight)
        h = (desktopHeight + 7) & ~7u;
    *width = std::max(w, 1u);
    *height = std::max(h, 1u);
}

RdRect renderPresentRect(bool fullScreen, bool adjustAspect, u32 largestWidth, u32 largestHeight, u32 modeWidth,
                         u32 modeHeight, u32 renderWidth, u32 renderHeight)
{
    if (!fullScreen)
        return {0, 0, s32(renderWidth), s32(renderHeight)};
    if (!adjustAspect || modeWidth == 0 || modeHeight == 0 || largestWidth == 0 || largestHeight == 0)
        return {0, 0, s32(modeWidth), s32(modeHeight)};
    // r compares the shape of a mode pixel with a panel pixel. For a 1920x1080 panel and a
    // 1280x1024 mode, r = 1.5/1.0547 = 1.422. A 1280x1024 render would need height 1456, so it
    // keeps 1024 and its width becomes 900, giving the rect {190, 0, 1090, 1024}.
    f64 r = (f64(largestWidth) / modeWidth) / (f64(largestHeight) / modeHeight);
    u32 imageWidth = renderWidth, imageHeight = renderHeight;
    // Outside 0.5..2 the render size is kept uncorrected.
    if (r >= 0.5 && r <= 2.0) {
        imageHeight = u32(std::lround(renderHeight * r));
        if (imageHeight > modeHeight) {
            imageHeight = renderHeight;
            imageWidth = std::min(modeWidth, u32(std::lround(renderWidth / r)));
        }
    }
    // Clamping to the mode keeps the centring offsets from going negative.
    imageWidth = std::min(imageWidth, modeWidth);
    imageHeight = std::min(imageHeight, modeHeight);
    s32 left = s32(modeWidth - imageWidth) / 2, top = s32(modeHeight - imageHeight) / 2;
    return {left, top, left + s32(imageWidth), top + s32(imageHeight)};
}
