#pragma once
// The face types of the runtime font (sFont::Generator::mFontType) and the installed fonts that
// stand for them: each type names fontconfig families in order of preference, and a character
// the first lacks comes from the next. The Gothic and Mincho types draw with the IPA fonts
// (Debian fonts-ipafont-gothic, fonts-ipafont-mincho), the Latin types with DejaVu
// (fonts-dejavu-core), each falling back on the other.
#include <string>

#include "foundation/types.h"

class GlyphRasterizer;

struct FontFaceType {
    const char* name;           // what the type is, for the tools
    const char* families[3];    // fontconfig families, null-terminated when fewer
    const char* language;       // what the first family must cover
};

constexpr u32 kFontFaceTypes = 11;
// The type, or null past the table.
const FontFaceType* fontFaceType(u32 type);
// Adds the faces of a type that are installed; false (with `error`) when none is.
bool fontOpenFaces(u32 type, GlyphRasterizer& rasterizer, std::string* error);
// Adds the installed faces of fontconfig families, in order; false when none is installed.
bool fontOpenFamilies(const char* const* families, u32 count, const char* language, GlyphRasterizer& rasterizer,
                      std::string* error);
