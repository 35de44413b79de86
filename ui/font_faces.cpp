/*
 * Maps a face-type number to a fixed table of font families and opens whichever of those families
 * are installed into a glyph rasterizer. fontOpenFaces looks the type up and hands its three
 * family slots and language to fontOpenFamilies. That function asks the platform font finder for
 * each family in turn and adds each face it finds to the rasterizer. A missing family or a face
 * that fails to load does not stop the loop. The call fails only when the rasterizer ends up
 * holding no face at all.
 */
#include "ui/font_faces.h"

#include "platform/font_files.h"
#include "ui/glyph_rasterizer.h"

namespace {

// The row index is the type number, so there are kFontFaceTypes rows. Each row lists its families
// in order of preference, and a null ends a shorter list.
const FontFaceType kTypes[kFontFaceTypes] = {
    {"Gothic, fixed pitch", {"IPAGothic", "DejaVu Sans Mono", nullptr}, "ja"},
    {"Gothic, proportional", {"IPAPGothic", "DejaVu Sans", nullptr}, "ja"},
    {"Mincho, fixed pitch", {"IPAMincho", "DejaVu Serif", nullptr}, "ja"},
    {"Mincho, proportional", {"IPAPMincho", "DejaVu Serif", nullptr}, "ja"},
    {"interface Gothic", {"IPAPGothic", "DejaVu Sans", nullptr}, "ja"},
    {"fixed system", {"DejaVu Sans Mono", "IPAGothic", nullptr}, "en"},
    {"terminal", {"DejaVu Sans Mono", "IPAGothic", nullptr}, "en"},
    {"system", {"DejaVu Sans", "IPAPGothic", nullptr}, "en"},
    {"sans serif", {"DejaVu Sans", "IPAPGothic", nullptr}, "en"},
    {"Korean Gothic, fixed pitch", {"NanumGothicCoding", "DejaVu Sans Mono", "IPAGothic"}, "ko"},
    {"Korean Myeongjo, fixed pitch", {"NanumMyeongjo", "DejaVu Serif", "IPAMincho"}, "ko"},
};

} // namespace

const FontFaceType* fontFaceType(u32 type) { return type < kFontFaceTypes ? &kTypes[type] : nullptr; }

bool fontOpenFamilies(const char* const* families, u32 count, const char* language, GlyphRasterizer& rasterizer,
                      std::string* error)
{
    std::string missing;
    for (u32 i = 0; i < count && families[i]; ++i) {
        platform::FontFile file;
        // Only the first family is looked up with the type's language; the fallbacks are looked up
        // without one.
        if (!platform::findFontFile(families[i], i == 0 ? language : nullptr, &file)) {
            // Collects the names that were not found, joined by ", ", for the message given when
            // nothing opens.
            missing += missing.empty() ? families[i] : std::string(", ") + families[i];
            continue;
        }
        std::string why;
        // A face that fails to load does not stop the loop. Only the last failure's reason is kept
        // in `error`, and it can still be overwritten below.
        if (!rasterizer.addFace(file.path, file.faceIndex, &why) && error)
            *error = why;
    }
    // This counts every face the rasterizer holds, including any added before this call, so the
    // result does not depend on how many faces this call added.
    if (rasterizer.faceCount() == 0) {
        if (error)
            *error = "none of the fonts " + missing + " is installed";
        return false;
    }
    return true;
}

bool fontOpenFaces(u32 type, GlyphRasterizer& rasterizer, std::string* error)
{
    const FontFaceType* t = fontFaceType(type);
    if (!t) {
        if (error)
            *error = "face type " + std::to_string(type) + " is unknown";
        return false;
    }
    // Passes all three slots; the loop in fontOpenFamilies stops at the first null family.
    return fontOpenFamilies(t->families, 3, t->language, rasterizer, error);
}
