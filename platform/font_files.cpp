#include "platform/font_files.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <mutex>

namespace platform {

bool findFontFile(const char* family, const char* language, FontFile* out)
{
    if (!family || !*family || !out)
        return false;
    // fontconfig's default configuration is built once and shared; matching is serialised so
    // that callers on several threads never load it twice.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    FcConfig* config = FcConfigGetCurrent();
    if (!config && !FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (language && *language)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    // fontconfig always answers with something; a different family is not what was asked for.
    bool found = false;
    FcChar8* matchedFamily = nullptr;
    FcChar8* file = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matchedFamily) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(matchedFamily), family) == 0)
            found = true;
    if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out->path = reinterpret_cast<const char*>(file);
        out->faceIndex = index;
    } else {
        found = false;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace platform
