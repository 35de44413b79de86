#pragma once
// Glyphs rasterised with FreeType into square cells of 8-bit coverage: white text on black,
// anti-aliased, the top of the text at a given row, as both the runtime font (ui/font_system.h)
// and the font writer (tools/font_writer.h) lay their cells out. Several faces may be given in
// order of preference: a character the first lacks comes from the next that has it.
// One rasteriser serves one thread at a time.
#include <memory>
#include <string>
#include <vector>

#include "foundation/types.h"

class GlyphRasterizer {
public:
    GlyphRasterizer();
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // Adds a face from a font file; false (with `error`) when FreeType cannot read it.
    bool addFace(const std::string& path, int faceIndex, std::string* error);
    u32 faceCount() const;
    // Sizes every face so that a line of the first (its ascent and descent) is `pixels` high
    // at most, as close to an em of `pixels` as that allows; false when a face refuses the size.
    bool setLineHeight(u32 pixels);
    // Whether some face has a glyph for the code point.
    bool hasGlyph(u32 codePoint) const;
    // Renders the code point into `cell` (size x size bytes, rows top first), added to what is
    // there, with the text's top at row `top` and the baseline one ascent of the first face below
    // it (every face shares that baseline); `advance`
    // gets the horizontal advance in whole pixels. Control characters and characters no face
    // has draw nothing and advance 0. False when FreeType fails.
    bool render(u32 codePoint, u32 size, u32 top, u8* cell, u32* advance);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};
