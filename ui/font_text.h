#pragma once
// Text as the font system reads and places it: the per-call style, the character stepping of
// the two code types, and the placement of glyphs into lines (alignment, line breaks, wrapping,
// clipping). Drawing (ui/font_system.h) turns placed glyphs into quads.
#include <climits>

#include "foundation/types.h"

// ---- the style of one text draw (a plain value)
enum : u32 {
    TEXT_ALIGN_LEFT = 0,   // x is the left edge of each line
    TEXT_ALIGN_CENTER = 1, // x is the centre
    TEXT_ALIGN_RIGHT = 2,  // x is the right edge
    TEXT_ALIGN_MASK = 3,
    TEXT_LINE_SHIFT = 2,   // line mode, bits 2-3
    TEXT_LINE_IGNORE = 0,  // line breaks take no space and break nothing
    TEXT_LINE_BREAK = 1,   // a line feed starts a new line (3 does the same)
    TEXT_LINE_WRAP = 2,    // as 1, and lines also wrap at the clip rectangle's edge
    TEXT_OUTLINE = 1u << 4,
    TEXT_COLOR_SHIFT = 5,  // colour mode, bits 5-6
    TEXT_COLOR_ONE = 0,    // the text colour (and the outline, when asked for)
    TEXT_COLOR_INVERSE = 1, // an edge in the inverse of the text colour
    TEXT_COLOR_SECOND = 2,  // an edge in the style's second colour
    TEXT_CLIP_SHIFT = 7,   // clip mode, bits 7-8
    TEXT_CLIP_NONE = 0,    // quads are still cut at the viewport's edges (3 does the same)
    TEXT_CLIP_COUNT = 1,   // at most maxGlyphs glyphs
    TEXT_CLIP_RECT = 2,    // cut to the style's rectangle
};

struct TextStyle {
    u32 attribute = 0;
    u16 maxGlyphs = 65535;
    s32 clip[4] = {INT_MIN, INT_MIN, INT_MAX, INT_MAX}; // left, top, right, bottom (viewport pixels)
    u32 secondColor = 0;            // 0xAARRGGBB
    u32 outlineColor = 0xFF000000;
    u8 outlineWidth = 1;            // rings, in pixels

    u32 alignment() const { return attribute & TEXT_ALIGN_MASK; }
    u32 lineMode() const { return attribute >> TEXT_LINE_SHIFT & 3; }
    bool outline() const { return attribute & TEXT_OUTLINE; }
    u32 colorMode() const { return attribute >> TEXT_COLOR_SHIFT & 3; }
    u32 clipMode() const { return attribute >> TEXT_CLIP_SHIFT & 3; }
    void setClipMode(u32 mode) { attribute = (attribute & ~(3u << TEXT_CLIP_SHIFT)) | (mode & 3) << TEXT_CLIP_SHIFT; }
    void setColorMode(u32 mode)
    {
        attribute = (attribute & ~(3u << TEXT_COLOR_SHIFT)) | (mode & 3) << TEXT_COLOR_SHIFT;
    }
    void setClipRect(s32 left, s32 top, s32 right, s32 bottom)
    {
        clip[0] = left, clip[1] = top, clip[2] = right, clip[3] = bottom;
    }
};

// Colour mode 0, clip mode 0, at most 65535 glyphs, no clip rectangle, an opaque black outline
// one ring wide.
TextStyle initTextStyle(bool outline, u32 lineMode, u32 alignment, u32 secondColor);

// ---- characters
enum : u32 { TEXT_CODE_SHIFT_JIS = 0, TEXT_CODE_UTF8 = 1 };

// The next character of `text` by the code type: its 16-bit code and the bytes it takes; 0 at
// the terminating zero. A character cut short takes its missing bytes as 0, whether the text
// ends or a zero byte stands inside it: the zero still ends the text, nothing past it is read.
// UTF-8: 2- and 3-byte sequences are decoded (kept to 16 bits); a continuation byte or the first
// byte of a longer sequence is a 1-byte character of code 0.
u32 textDecode(const char* text, u32 codeType, u16* code);
u32 textCountCharacters(const char* text, u32 codeType);

// ---- placing glyphs
// A character that has a glyph, with what placing needs of it.
struct TextGlyph {
    u16 code;
    u8 width;     // glyph width in texels
    u8 page;
    s32 cellWidth; // its texture's cell width
    u32 slot, entry; // where the glyph lives (not read here)
};

struct TextPlaced {
    s32 rect[4]; // left, top, right, bottom
    bool visible;
};

struct TextPlacement {
    f32 x = 0, y = 0;           // the anchor of the first line (alignment) and its top
    f32 charWidth = 0, lineHeight = 0;
    TextStyle style;
    s32 clip[4] = {0, 0, 0, 0}; // the style's rectangle in clip mode 2, else the viewport's
};

// Places every glyph (out[i] for glyphs[i]); returns how many are visible.
u32 textPlace(const TextGlyph* glyphs, u32 count, const TextPlacement& placement, TextPlaced* out);

// The width of the line starting at glyph `first`: the sum of the scaled glyph widths, in
// float, up to a line break (line modes other than 0) and, in line mode 2, before the glyph
// that would not fit the room the line has from its anchor to the clip rectangle's edge (a line
// always takes at least one glyph). `wrapAt` gets the glyph the room ran out at, or `count`.
f32 textMeasureLine(const TextGlyph* glyphs, u32 count, u32 first, const TextPlacement& placement, u32* wrapAt);

// The box around the visible glyphs, as (width, height); (0, 0) when none is.
void textExtent(const TextPlaced* placed, u32 count, s32* width, s32* height);
