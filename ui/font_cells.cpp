/*
 * Holds the arithmetic of glyph textures: how many cells a texture holds, how far a texture
 * shrinks for the glyphs left to place, how a cell's coverage is packed into 32-bit texels, and
 * the width a glyph is drawn with.
 */
#include "ui/font_cells.h"

#include <algorithm>

#include "ui/font_format.h"

u32 fontTextureCells(u32 width, u32 height, u32 cellSize, u8 storageType)
{
    if (cellSize == 0)
        return 0;
    // E.g. 256 x 256 with 16-texel cells holds 16 * 16 = 256 cells, or 1024 with four-page
    // storage, one page per texel byte.
    return (width / cellSize) * (height / cellSize) * (storageType == fnt::STORAGE_FOUR_PAGES ? 4 : 1);
}

void fontFitTexture(u32 sideMax, u32 cellSize, u8 storageType, u32 remaining, u32* width, u32* height, u32* cells)
{
    u32 w = sideMax, h = sideMax;
    u32 c = fontTextureCells(w, h, cellSize, storageType);
    // Runs only while the texture holds more cells than remain. A halving is refused only when
    // both new sides still exceed 127 yet it holds fewer than `remaining` cells.
    for (bool heightNext = true; w > 127 && h > 127 && remaining < c; heightNext = !heightNext) {
        const u32 nw = heightNext ? w : w / 2, nh = heightNext ? h / 2 : h;
        const u32 nc = fontTextureCells(nw, nh, cellSize, storageType);
        if (nw > 127 && nh > 127 && nc < remaining)
            break;
        w = nw, h = nh, c = nc;
    }
    *width = w;
    *height = h;
    *cells = c;
}

void fontStoreCell(u32* texels, u32 textureWidth, u32 left, u32 top, const u8* coverage, u32 cellSize, u8 storageType,
                   u8 page)
{
    // Four-page storage puts pages 1 .. 4 at bits 0, 8, 16 and 24, clamping other page numbers;
    // single storage always uses the top byte.
    const u32 shift = storageType == fnt::STORAGE_FOUR_PAGES ? 8u * (std::clamp<u32>(page, 1, 4) - 1) : 24;
    for (u32 y = 0; y < cellSize; ++y)
        for (u32 x = 0; x < cellSize; ++x) {
            const u32 v = coverage[y * cellSize + x];
            u32& texel = texels[size_t(top + y) * textureWidth + left + x];
            if (storageType == fnt::STORAGE_FOUR_PAGES)
                texel = (texel & ~(0xFFu << shift)) | v << shift;
            else
                texel = v << 24 | 0xFFFFFF;
        }
}

u8 fontGlyphWidth(const u8* coverage, u32 cellSize, u32 advance)
{
    u32 width = advance & 0xFF;
    u32 rightmost = 0;
    for (u32 y = 0; y < cellSize; ++y)
        for (u32 x = rightmost + 1; x < cellSize; ++x)
            if (coverage[y * cellSize + x])
                rightmost = x;
    if (width != 0 && rightmost != 0 && width < rightmost + 1)
        width = std::min<u32>(rightmost + 1, 255);
    return u8(width);
}
