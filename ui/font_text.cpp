/*
 * Decodes Shift-JIS or UTF-8 text one character at a time and lays glyphs out into lines. At each
 * line start, textPlace calls textMeasureLine for the float width, which sets the alignment offset
 * and, in line mode 2, the glyph where the line wraps. The pen then steps by truncated advances,
 * giving each glyph an integer rectangle and a visible flag after clipping. textExtent takes the
 * box around the visible rectangles.
 */
#include "ui/font_text.h"

#include <algorithm>
#include <cmath>

namespace {

// Bytes a character takes by its first byte.
u32 lengthOf(u8 first, u32 codeType)
{
    // Lead bytes 0x81-0x9F and 0xE0-0xFC start a two-byte character; every other byte, half-width
    // kana included, stands alone.
    if (codeType == TEXT_CODE_SHIFT_JIS)
        return (first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC) ? 2 : 1;
    // Leads 110xxxxx and 1110xxxx give 2 and 3 bytes; a 4-byte lead or a continuation byte falls
    // through to 1 and decodes to code 0.
    if ((first & 0xE0) == 0xC0)
        return 2;
    if ((first & 0xF0) == 0xE0)
        return 3;
    return 1;
}

bool isBreak(const TextGlyph* glyphs, u32 count, u32 i)
{
    // A lone carriage return is no break and is placed as an ordinary glyph.
    return glyphs[i].code == 10 || (glyphs[i].code == 13 && i + 1 < count && glyphs[i + 1].code == 10);
}

// Room from the anchor to the clip rectangle's edge on the side(s) the line grows to.
f64 roomOf(const TextPlacement& p)
{
    const f64 left = f64(p.x) - p.clip[0], right = f64(p.clip[2]) - p.x;
    switch (p.style.alignment()) {
    // A centred line grows both ways equally, so it gets twice the nearer side: anchor 20 in a
    // clip of 0 to 35 gives 2 * min(20, 15) = 30.
    case TEXT_ALIGN_CENTER: return 2.0 * std::min(left, right);
    case TEXT_ALIGN_RIGHT: return left;
    default: return right;
    }
}

f64 advanceOf(const TextGlyph& g, f32 charWidth)
{
    // Width 7 in a cell of 10 at a character width of 15 advances 10.5; a cell width of 0 or less
    // advances nothing.
    return g.cellWidth > 0 ? f64(charWidth) * g.width / f64(g.cellWidth) : 0.0;
}

s32 truncated(f64 value)
{
    // NaN fails this comparison too, so it clamps to INT_MIN; in-range values truncate toward
    // zero.
    if (!(value > f64(INT_MIN)))
        return INT_MIN;
    return value < f64(INT_MAX) ? s32(value) : INT_MAX;
}

} // namespace

TextStyle initTextStyle(bool outline, u32 lineMode, u32 alignment, u32 secondColor)
{
    TextStyle style;
    style.attribute = (alignment & TEXT_ALIGN_MASK) | (lineMode & 3) << TEXT_LINE_SHIFT | (outline ? TEXT_OUTLINE : 0u);
    style.secondColor = secondColor;
    return style;
}

u32 textDecode(const char* text, u32 codeType, u16* code)
{
    const auto* p = reinterpret_cast<const u8*>(text);
    if (!p || p[0] == 0) {
        *code = 0;
        return 0;
    }
    const u32 length = lengthOf(p[0], codeType);
    u8 b[3] = {p[0], 0, 0};
    u32 taken = 1;
    // Returns only the bytes read, so a zero inside a sequence is met again as the terminator on
    // the next call: E3 81 then 0 gives (3 << 12) | (1 << 6) = 0x3040 from 2 bytes.
    while (taken < length && p[taken] != 0) {
        b[taken] = p[taken];
        ++taken;
    }
    if (codeType == TEXT_CODE_SHIFT_JIS) {
        *code = length == 2 ? u16(b[0] << 8 | b[1]) : b[0];
    } else if (length == 2) {
        *code = u16((b[0] & 0x1F) << 6 | (b[1] & 0x3F));
    } else if (length == 3) {
        *code = u16((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F));
    } else {
        *code = b[0] < 0x80 ? b[0] : 0;
    }
    return taken;
}

u32 textCountCharacters(const char* text, u32 codeType)
{
    u32 count = 0;
    u16 code;
    for (u32 n; (n = textDecode(text, codeType, &code)) != 0; text += n)
        ++count;
    return count;
}

f32 textMeasureLine(const TextGlyph* glyphs, u32 count, u32 first, const TextPlacement& placement, u32* wrapAt)
{
    const u32 mode = placement.style.lineMode();
    // Every wrapped line restarts at the same anchor, so each gets the same room.
    const f64 room = mode == TEXT_LINE_WRAP ? roomOf(placement) : 0.0;
    f32 sum = 0.0f;
    *wrapAt = count;
    for (u32 i = first; i < count; ++i) {
        if (mode != TEXT_LINE_IGNORE && isBreak(glyphs, count, i))
            break;
        const f32 next = sum + f32(advanceOf(glyphs[i], placement.charWidth));
        // A glyph wider than the room is still taken as a line's first, so wrapping always moves
        // forward.
        if (mode == TEXT_LINE_WRAP && i > first && f64(next) > room) {
            *wrapAt = i;
            break;
        }
        sum = next;
    }
    return sum;
}

u32 textPlace(const TextGlyph* glyphs, u32 count, const TextPlacement& p, TextPlaced* out)
{
    const u32 mode = p.style.lineMode();
    const u32 align = p.style.alignment();
    const bool clipRect = p.style.clipMode() == TEXT_CLIP_RECT;
    const bool clipCount = p.style.clipMode() == TEXT_CLIP_COUNT;
    f64 penX = 0, penY = p.y;
    u32 wrapAt = count;
    auto startLine = [&](u32 first) {
        const f32 width = textMeasureLine(glyphs, count, first, p, &wrapAt);
        // The offset uses the float width while the pen steps by truncated advances, so a
        // right-aligned line can end short of its anchor.
        penX = align == TEXT_ALIGN_CENTER ? p.x - width / 2.0 : align == TEXT_ALIGN_RIGHT ? p.x - width : p.x;
    };
    // Glyphs skipped below (breaks, clipped glyphs, those past the count) keep this zeroed,
    // invisible entry.
    for (u32 i = 0; i < count; ++i)
        out[i] = {{0, 0, 0, 0}, false};
    startLine(0);
    u32 visible = 0;
    for (u32 i = 0; i < count; ++i) {
        const TextGlyph& g = glyphs[i];
        if (g.code == 10) {
            if (mode != TEXT_LINE_IGNORE) {
                startLine(i + 1);
                penY += p.lineHeight;
            }
            continue;
        }
        if (g.code == 13 && i + 1 < count && glyphs[i + 1].code == 10)
            continue;
        // A line wraps where its measure ran out of room, so that it never passes the edge.
        if (mode == TEXT_LINE_WRAP && i == wrapAt) {
            startLine(i);
            penY += p.lineHeight;
        }
        const s32 advance = truncated(advanceOf(g, p.charWidth));
        TextPlaced& placed = out[i];
        placed.rect[0] = truncated(penX);
        placed.rect[1] = truncated(penY);
        placed.rect[2] = truncated(f64(placed.rect[0]) + advance);
        placed.rect[3] = truncated(f64(placed.rect[1]) + truncated(p.lineHeight));
        // The pen moves by whole pixels: three advances of 10.5 step 10 each.
        penX += advance;
        const bool meets = placed.rect[0] <= p.clip[2] && placed.rect[2] >= p.clip[0] && placed.rect[1] <= p.clip[3] &&
                           placed.rect[3] >= p.clip[1];
        // A glyph outside the rectangle still moved the pen, and it uses none of the count since
        // this test runs first.
        if (clipRect && !meets)
            continue;
        if (clipCount && visible >= p.style.maxGlyphs)
            break;
        placed.visible = true;
        ++visible;
    }
    return visible;
}

// Five glyphs of 10 wrapped two a line from x = 10 span 10 to 30 over three lines of 12, giving
// (20, 36).
void textExtent(const TextPlaced* placed, u32 count, s32* width, s32* height)
{
    bool any = false;
    // Kept in 64 bits so a box from INT_MIN to INT_MAX cannot overflow before the clamp to
    // INT_MAX.
    s64 box[4] = {0, 0, 0, 0};
    for (u32 i = 0; i < count; ++i) {
        if (!placed[i].visible)
            continue;
        const s32* r = placed[i].rect;
        if (!any) {
            box[0] = r[0], box[1] = r[1], box[2] = r[2], box[3] = r[3];
            any = true;
        }
        box[0] = std::min<s64>(box[0], r[0]);
        box[1] = std::min<s64>(box[1], r[1]);
        box[2] = std::max<s64>(box[2], r[2]);
        box[3] = std::max<s64>(box[3], r[3]);
    }
    *width = any ? s32(std::min<s64>(box[2] - box[0], INT_MAX)) : 0;
    *height = any ? s32(std::min<s64>(box[3] - box[1], INT_MAX)) : 0;
}
