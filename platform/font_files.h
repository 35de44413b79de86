#pragma once
// Where the installed fonts are: a font family looked up through fontconfig.
#include <string>

namespace platform {

struct FontFile {
    std::string path;
    int faceIndex = 0; // the face within a collection file
};

// The installed font file that best matches `family` (a fontconfig family name such as
// "IPAPGothic" or "DejaVu Sans") and, when given, covers `language` ("ja", "en"). Only a font
// whose family is the one asked for counts; false when none is installed.
bool findFontFile(const char* family, const char* language, FontFile* out);

} // namespace platform
