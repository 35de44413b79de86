#pragma once
// How glyphs are laid into a glyph texture, shared by the runtime font (ui/font_system.h) and the
// font writer (tools/font_writer.h): the texture's size for the cells it must hold, a glyph's
// coverage stored into its cell by the storage type, and the width a glyph is drawn with.
#include "foundation/types.h"

// Cells a texture of this size holds: its cells per page, times 4 for storage type 1.
u32 fontTextureCells(u32 width, u32 height, u32 cellSize, u8 storageType);
// The size of a texture for `remaining` glyphs: `sideMax` square, then the height, the width, the
// height ... halved while the smaller texture still holds them all (no side goes to 127 or less
// while a halving would leave too few cells). `cells` gets what it holds.
void fontFitTexture(u32 sideMax, u32 cellSize, u8 storageType, u32 remaining, u32* width, u32* height, u32* cells);
// Stores a square cell of coverage (cellSize x cellSize) at (left, top) of 32-bit texels: storage
// type 1 into the byte of the page (1 blue .. 4 alpha), other bytes kept; type 0 as white with
// the coverage in alpha.
void fontStoreCell(u32* texels, u32 textureWidth, u32 left, u32 top, const u8* coverage, u32 cellSize, u8 storageType,
                   u8 page);
// The width a glyph is drawn with: its advance, widened to its rightmost inked column when the
// ink passes it (a glyph of no advance stays 0). At most 255.
u8 fontGlyphWidth(const u8* coverage, u32 cellSize, u32 advance);
