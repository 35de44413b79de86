#pragma once
// The user interface language, as an index into the program's text tables.
#include "foundation/types.h"

enum RkLanguage : s32 {
    RK_LANGUAGE_JAPANESE, RK_LANGUAGE_ENGLISH, RK_LANGUAGE_FRENCH, RK_LANGUAGE_SPANISH, RK_LANGUAGE_GERMAN,
    RK_LANGUAGE_ITALIAN, RK_LANGUAGE_KOREAN, RK_LANGUAGE_CHINESE_TAIWAN, RK_LANGUAGE_CHINESE, RK_LANGUAGE_PORTUGUESE,
    RK_LANGUAGE_RUSSIAN, RK_LANGUAGE_POLISH, RK_LANGUAGE_DUTCH, RK_LANGUAGE_FINNISH, RK_LANGUAGE_SWEDISH,
    RK_LANGUAGE_DANISH, RK_LANGUAGE_NORWEGIAN, RK_LANGUAGE_CZECH, RK_LANGUAGE_OTHER,
};

// The language of a locale name such as "ja_JP.UTF-8" or "zh_TW"; RK_LANGUAGE_OTHER for "C",
// "POSIX", an empty or null name and languages without texts.
RkLanguage rkLanguageOfLocale(const char* locale);
