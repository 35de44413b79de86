/*
 * Maps positions and sizes from the 1280 x 720 reference onto an output of the size given at
 * construction. band finds the centred 16:9 rectangle, which placeEntry uses to keep sprite
 * entries in shape. place and imageSize serve the units' own elements, and place scales only when
 * scaled() holds.
 */
#include "ui/reference_screen.h"

#include <algorithm>

#include "ui/sprite_map.h"

ReferenceScreen::Rect ReferenceScreen::band() const
{
    const s64 w = mWidth, h = mHeight;
    // Dividing before multiplying makes the height a multiple of 9: an output 1366 wide gives 85 *
    // 9 = 765 rows, not 768.
    const s64 letterbox = w / 16 * 9; // the band's height in a taller output
    if (h > letterbox)
        return {0, s32((h - letterbox) / 2), s32(w), s32(letterbox)};
    if (h < letterbox) { // wider than 16:9: columns beside the band, never a negative row
        // For example, 2560 x 1080 gives a 1920-column band with 320-column bars on either side.
        const s64 pillarbox = h * 16 / 9;
        return {s32((w - pillarbox) / 2), 0, s32(pillarbox), s32(h)};
    }
    return {0, 0, s32(w), s32(h)};
}

ReferenceScreen::Placement ReferenceScreen::placeEntry(f32 x, f32 y, f32 width, f32 height, u32 attr) const
{
    const f64 w = mWidth, h = mHeight;
    f64 px = x, py = y, sx = width, sy = height;
    // Only the position is in sixteenths; the size factors are untouched.
    if (attr & SPR_ATTR_SUBPIXEL)
        px /= 16.0, py /= 16.0;
    const bool fixed = attr & SPR_ATTR_FIXED_POSITION;
    // A fixed entry keeps its reference position in output pixels, but its size still stretches.
    if (mWidth != u32(kWidth)) {
        sx = sx * w / kWidth;
        if (!fixed)
            px = px * w / kWidth;
    }
    if (mHeight != u32(kHeight)) {
        sy = sy * h / kHeight;
        if (!fixed)
            py = py * h / kHeight;
    }
    // Only one axis is corrected: the band's height differs from the output's on a taller output,
    // its width on a wider one.
    if ((attr & SPR_ATTR_KEEP_ASPECT) && mWidth && mHeight) {
        const bool moves = !(attr & (SPR_ATTR_FIXED_POSITION | SPR_ATTR_ROTATING));
        const Rect b = band();
        if (b.height != s32(mHeight)) {
            // For 1280 x 960, sy 256 stretched to 341.33 returns to 256 when multiplied by 720 /
            // 960, and py 50 goes to 66.67, then to 120 + 50 = 170.
            sy = sy * b.height / h;
            if (moves)
                py = b.y + py * b.height / h;
        } else if (b.width != s32(mWidth)) {
            sx = sx * b.width / w;
            if (moves)
                px = b.x + px * b.width / w;
        }
    }
    return {f32(px), f32(py), f32(sx), f32(sy)};
}

ReferenceScreen::Point ReferenceScreen::place(f32 x, f32 y, f32 width, f32 height, u32 anchor) const
{
    // The element's own size is subtracted, so x and y measure the gap between its far edge and
    // the layout's right or bottom edge.
    f32 px = anchor & ANCHOR_RIGHT ? f32(layoutWidth()) - x - width : x;
    f32 py = anchor & ANCHOR_BOTTOM ? f32(layoutHeight()) - y - height : y;
    if (scaled()) {
        px = px * f32(mWidth) / f32(kWidth);
        py = py * f32(mHeight) / f32(kHeight);
    }
    return {px, py};
}

f32 ReferenceScreen::imageScale() const
{
    const f32 factor = std::min(f32(mWidth) / f32(kWidth), f32(mHeight) / f32(kHeight));
    // The clamp to 1 keeps images from growing on larger outputs.
    return factor < 1.0f ? factor : 1.0f;
}

ReferenceScreen::Point ReferenceScreen::imageSize(f32 width, f32 height) const
{
    const f32 longer = std::max(width, height);
    // For example, a 512 x 128 image gets limit 0.5, and on 1024 x 768 (scale 0.8) it is drawn
    // 204.8 x 51.2.
    const f32 limit = longer > kMaxImageSide ? kMaxImageSide / longer : 1.0f;
    const f32 scale = limit * imageScale();
    return {width * scale, height * scale};
}
