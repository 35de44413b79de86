#pragma once
// What the 2D screens draw besides their layouts: texts and images placed on the reference
// screen (ui/reference_screen.h) from a corner, and the mouse cursor on that screen.
#include "ui/reference_screen.h"

class cTrans;
class rTexture;

// Texts lie over every layout sprite.
constexpr u32 kScreenTextPriority = 0xFFF80;

struct ScreenText {
    const char* text = "";
    f32 x = 0, y = 0;        // layout pixels from the anchor's corner
    u32 anchor = ReferenceScreen::ANCHOR_TOP_LEFT;
    u32 align = 0;           // TEXT_ALIGN_*: x is the left edge, centre or right edge
    u16 group = 1;           // font group
    f32 size = 0;            // character size in layout pixels; 0: the group's
    f32 boxWidth = 0;        // the width the anchor measures with; 0: the text's own
    u32 color = 0xFFFFFFFF;
    u32 outlineColor = 0xFF000000;
    u8 outlineWidth = 1;     // 0: no outline
};

// The size of a font group's characters on this output (shrunk with the images).
f32 screenFontSize(const ReferenceScreen& screen, u16 group, f32 size);
// Draws a text into the recorder's SCREEN pass; false when nothing was drawn.
bool screenDrawText(cTrans& trans, const ScreenText& text);
// Draws a texture at (x, y) from the anchor's corner, at most 256 pixels a side and shrunk on a
// small output; `sortValue` orders it among the batcher's primitives.
void screenDrawImage(cTrans& trans, rTexture* texture, f32 x, f32 y, u32 anchor, u32 sortValue = 0);

// The output the screens lay out on: the render size (viewport 0 covers it).
ReferenceScreen screenOutput();
// The mouse cursor in layout pixels (as texts and images are placed) and in stretched
// reference pixels (as layout sprites are placed).
ReferenceScreen::Point screenCursorLayout();
ReferenceScreen::Point screenCursorReference();
// Mouse button 0 pressed this frame.
bool screenLeftClick();

class cUnit;
// A screen unit draws in viewport 0, in every scene kind.
void screenUnitSetup(cUnit& unit);
// The left button pressed this frame with the cursor inside (left, top, right, bottom), in
// layout pixels.
bool screenClickedIn(const f32 (&area)[4]);
