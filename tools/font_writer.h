#pragma once
// Font sources of the content tree: "<name>.fnt.txt" under nativePC/ makes the font file
// "<name>.fnt" (ui/font_format.h) and its glyph textures "<name>_0.tex", "<name>_1.tex", ...
// beside it. FreeType rasterises every character of the source's set from the installed fonts
// it names (found through fontconfig) as plain 8-bit coverage, anti-aliased at the size it is
// drawn at: no distance field, so glyphs are drawn at their cell size (or scaled a little).
//
// One statement a line; '#' starts a comment:
//   face IPAPGothic        fontconfig families in order of preference (at least one); a
//   face DejaVu Sans       character the first lacks comes from the next that has it
//   language ja            what the first family must cover (optional)
//   size 26                cell size in pixels, square (4-255); the text is 2 pixels less high
//   texture 1024           the largest texture side (64-4096)
//   storage 1              0: one page (white texels, coverage in alpha); 1: four pages, one in
//                          each colour channel (the default)
//   groups 1 2             the font groups (0-7) the textures serve
//   fixed                  a fixed-pitch font (proportional is the default)
//   characters ascii kana  named sets: digits (0-9), ascii (0x20-0x7E), latin1 (0xA0-0xFF),
//                          kana (hiragana, katakana, half-width katakana), symbols (punctuation,
//                          arrows, shapes, CJK punctuation), fullwidth (0xFF01-0xFF5E), jis1 (the
//                          2,965 kanji of JIS level 1)
//   text 設定開始終了      characters given as they are (UTF-8); the rest of the line counts
// Line feed (10) and carriage return (13) always get an empty glyph, so that text breaks lines.
// Characters no listed font has are left out. Glyphs are keyed by Unicode code point.
#include <string>
#include <vector>

#include "foundation/types.h"

struct FontSource {
    std::vector<std::string> families;
    std::string language;
    u32 size = 0;
    u32 textureMax = 1024;
    u8 storageType = 1;
    u16 groups = 0;
    bool proportional = true;
    std::vector<u32> characters; // code points, ascending, each once
};

bool parseFontSource(const std::string& text, FontSource& out, std::string& error);

struct BuiltFont {
    std::vector<u8> file;
    std::vector<std::vector<u8>> textures; // "TEX" files, texture i named <resource path>_<i>
};

// `resourcePath`: the font's own resource path (backslashes, no extension).
bool buildFont(const FontSource& source, const std::string& resourcePath, BuiltFont& out, std::string& error);
