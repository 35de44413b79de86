#pragma once
// The reference screen: every 2D screen is laid out on 1280 x 720 pixels and drawn on an output
// (the viewport) of any size and aspect.
//
// Sprite layout entries (placeEntry): a position is scaled by W / 1280 and H / 720, a size the
// same way. An entry that keeps its shape (SPR_ATTR_KEEP_ASPECT) is drawn inside the 16:9 band of
// the output instead: its size is corrected to 16:9, and its position is laid into the band
// (letterbox rows above and below a taller output, pillarbox columns beside a wider one) unless
// the entry keeps its position (SPR_ATTR_FIXED_POSITION) or turns (SPR_ATTR_ROTATING: a turning
// entry stays round where the stretched layout puts it).
//
// The units' own elements (texts, images): an output smaller than the reference either way is
// "scaled": it lays out on 1280 x 720 and every position is scaled to the output; a larger one
// lays out on its own size, unscaled. Anchors measure a position from a corner of that layout;
// images never grow, and shrink by min(W / 1280, H / 720) on a smaller output.
#include "foundation/types.h"

class ReferenceScreen {
public:
    static constexpr s32 kWidth = 1280, kHeight = 720;
    static constexpr f32 kMaxImageSide = 256.0f;

    enum Anchor : u32 {
        ANCHOR_TOP_LEFT = 0,
        ANCHOR_RIGHT = 1,        // x measured from the right edge
        ANCHOR_BOTTOM = 2,       // y measured from the bottom edge
        ANCHOR_BOTTOM_RIGHT = 3,
    };

    struct Rect {
        s32 x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Point {
        f32 x = 0, y = 0;
    };
    // An entry on the output: its position in pixels and its size factors (1/256).
    struct Placement {
        f32 x = 0, y = 0, width = 0, height = 0;
    };

    ReferenceScreen(u32 outputWidth, u32 outputHeight) : mWidth(outputWidth), mHeight(outputHeight) {}
    u32 width() const { return mWidth; }
    u32 height() const { return mHeight; }

    // ---- sprite layout entries
    // (x, y) in reference pixels (1/16 pixels with SPR_ATTR_SUBPIXEL), (width, height) size
    // factors; `attr` an entry's attrFlag.
    Placement placeEntry(f32 x, f32 y, f32 width, f32 height, u32 attr) const;
    // The largest 16:9 rectangle centred in the output: the whole output when it is 16:9
    // (within the rounding of (W / 16) x 9), else a band with letterbox or pillarbox bars.
    Rect band() const;

    // ---- the units' own elements
    bool scaled() const { return mWidth < u32(kWidth) || mHeight < u32(kHeight); }
    s32 layoutWidth() const { return scaled() ? kWidth : s32(mWidth); }
    s32 layoutHeight() const { return scaled() ? kHeight : s32(mHeight); }
    // The output position of the top left of an element of width x height layout pixels placed
    // at (x, y) from the anchor's corner.
    Point place(f32 x, f32 y, f32 width, f32 height, u32 anchor) const;
    // The factor images are drawn at: min(W / 1280, H / 720) when that is below 1, else 1.
    f32 imageScale() const;
    // An image's drawn size: its longer side limited to 256 pixels, then the image scale.
    Point imageSize(f32 width, f32 height) const;

private:
    u32 mWidth, mHeight;
};
