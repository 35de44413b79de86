/*
 * Rasterises characters into square 8-bit coverage cells with FreeType, taking each code point
 * from the first added face that maps it. Faces are added first. setLineHeight then sizes every
 * face from the first face's ascent and descent, and records the chosen em and that face's ascent
 * in pixels. Until that call succeeds, pixels stays 0 and render draws nothing. Impl owns the
 * FreeType library and all faces, and frees them when the rasteriser is destroyed.
 */
#include "ui/glyph_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

struct GlyphRasterizer::Impl {
    FT_Library library = nullptr;
    // In order of preference: faceFor scans front to back, and index 0 alone sets the line
    // metrics.
    std::vector<FT_Face> faces;
    u32 pixels = 0;  // the em
    s64 ascent = 0;  // of the first face, in pixels

    // Faces are closed before the library that owns them. With a null library addFace refuses
    // every font, so faces is empty.
    ~Impl()
    {
        for (FT_Face face : faces)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    // Glyph index 0 is FreeType's missing glyph, so the first face with a nonzero index wins. Null
    // when none has one, which hasGlyph and render treat as nothing to draw.
    FT_Face faceFor(u32 codePoint) const
    {
        for (FT_Face face : faces)
            if (FT_Get_Char_Index(face, codePoint) != 0)
                return face;
        return nullptr;
    }
};

GlyphRasterizer::GlyphRasterizer() : mImpl(std::make_unique<Impl>())
{
    // On failure the library stays null, so every later addFace fails.
    if (FT_Init_FreeType(&mImpl->library) != 0)
        mImpl->library = nullptr;
}

GlyphRasterizer::~GlyphRasterizer() = default;

u32 GlyphRasterizer::faceCount() const { return u32(mImpl->faces.size()); }

bool GlyphRasterizer::addFace(const std::string& path, int faceIndex, std::string* error)
{
    FT_Face face = nullptr;
    if (!mImpl->library || FT_New_Face(mImpl->library, path.c_str(), faceIndex, &face) != 0) {
        if (error)
            *error = "FreeType cannot read the font " + path;
        return false;
    }
    // A face with no selected character map cannot map code points, so it is closed at once rather
    // than kept.
    if (!face->charmap) {
        FT_Done_Face(face);
        if (error)
            *error = "the font " + path + " has no Unicode character map";
        return false;
    }
    mImpl->faces.push_back(face);
    return true;
}

bool GlyphRasterizer::setLineHeight(u32 pixels)
{
    if (pixels == 0 || mImpl->faces.empty())
        return false;
    // Faces whose ascent and descent together pass the em get a smaller em, so that nothing
    // of a glyph falls outside its cell.
    const FT_Face first = mImpl->faces[0];
    // The ascender is positive and the descender negative in font units, so their difference is
    // the full line height.
    const s64 line = s64(first->ascender) - first->descender;
    u32 em = pixels;
    // For example, with units_per_EM 1000, ascender 900 and descender -300 the line is 1200, so a
    // height of 24 pixels gives an em of 24 * 1000 / 1200 = 20.
    if (line > first->units_per_EM && first->units_per_EM > 0)
        em = u32(std::max<s64>(1, s64(pixels) * first->units_per_EM / line));
    mImpl->pixels = em;
    // Every face gets the first face's em, not a fit of its own, so all faces share one scale.
    for (FT_Face face : mImpl->faces)
        if (FT_Set_Pixel_Sizes(face, 0, em) != 0)
            return false;
    // Size metrics are 26.6 fixed point: adding 63 and shifting by 6 rounds up to whole pixels, so
    // 1000 (15.625 px) becomes 16.
    mImpl->ascent = (first->size->metrics.ascender + 63) >> 6;
    return true;
}

bool GlyphRasterizer::hasGlyph(u32 codePoint) const { return mImpl->faceFor(codePoint) != nullptr; }

bool GlyphRasterizer::render(u32 codePoint, u32 size, u32 top, u8* cell, u32* advance)
{
    *advance = 0;
    // Below 0x20 and 0x7F (DEL) are control characters. Both these and an unsized rasteriser
    // succeed with advance 0.
    if (codePoint < 0x20 || codePoint == 0x7F || !mImpl->pixels)
        return true;
    FT_Face face = mImpl->faceFor(codePoint);
    if (!face)
        return true;
    // Outlines only (no embedded bitmaps), lightly hinted: even strokes at every size.
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    *advance = u32(std::max<FT_Pos>(0, (slot->advance.x + 32) >> 6));
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit grey bitmaps are copied. Other modes or an empty buffer count as blank, but keep
    // their advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer)
        return true; // a blank glyph (a space)
    // bitmap_top is the height of the bitmap's top row above the baseline, which lies one ascent
    // below `top`. With top 2, ascent 16 and bitmap_top 12, the first row lands on row 6.
    const s64 originX = slot->bitmap_left, originY = s64(top) + mImpl->ascent - slot->bitmap_top;
    for (u32 row = 0; row < bitmap.rows; ++row) {
        const s64 y = originY + row;
        // Rows and columns outside the cell are clipped, not wrapped.
        if (y < 0 || y >= s64(size))
            continue;
        // A negative pitch stores the rows bottom first.
        const u8* source = bitmap.pitch >= 0 ? bitmap.buffer + s64(row) * bitmap.pitch
                                             : bitmap.buffer + s64(bitmap.rows - 1 - row) * -s64(bitmap.pitch);
        for (u32 column = 0; column < bitmap.width; ++column) {
            const s64 x = originX + column;
            if (x < 0 || x >= s64(size))
                continue;
            u8& texel = cell[y * size + x];
            // Coverage adds to what is already there and saturates at 255, so overlapping glyphs
            // in one cell never wrap around.
            texel = u8(std::min(255, texel + source[column]));
        }
    }
    return true;
}
