/*
 * Checks rkLanguageOfLocale against a table of locale names covering codeset and modifier
 * suffixes, territories, the Chinese Taiwan split, names without texts, and null.
 */
#include "app/language.h"

#include <gtest/gtest.h>

namespace {

TEST(Language, ComesFromTheLocaleName)
{
    // Each case pairs a locale name with the language it must give. "JA_jp" shows that matching
    // ignores case, and "C.UTF-8" shows that a codeset does not turn "C" into a language.
    struct Case {
        const char* locale;
        RkLanguage language;
    } cases[] = {
        {"ja_JP.UTF-8", RK_LANGUAGE_JAPANESE}, {"en_GB.UTF-8", RK_LANGUAGE_ENGLISH},
        {"en", RK_LANGUAGE_ENGLISH},           {"fr_CA", RK_LANGUAGE_FRENCH},
        {"es_ES@euro", RK_LANGUAGE_SPANISH},   {"de_DE.ISO-8859-1", RK_LANGUAGE_GERMAN},
        {"it_IT", RK_LANGUAGE_ITALIAN},        {"ko_KR.UTF-8", RK_LANGUAGE_KOREAN},
        {"zh_TW.UTF-8", RK_LANGUAGE_CHINESE_TAIWAN}, {"zh_CN.UTF-8", RK_LANGUAGE_CHINESE},
        {"zh_HK", RK_LANGUAGE_CHINESE},        {"pt_BR", RK_LANGUAGE_PORTUGUESE},
        {"ru_RU", RK_LANGUAGE_RUSSIAN},        {"pl_PL", RK_LANGUAGE_POLISH},
        {"nl_NL", RK_LANGUAGE_DUTCH},          {"fi_FI", RK_LANGUAGE_FINNISH},
        {"sv_SE", RK_LANGUAGE_SWEDISH},        {"da_DK", RK_LANGUAGE_DANISH},
        {"nb_NO.UTF-8", RK_LANGUAGE_NORWEGIAN}, {"nn_NO", RK_LANGUAGE_NORWEGIAN},
        {"cs_CZ", RK_LANGUAGE_CZECH},          {"el_GR", RK_LANGUAGE_OTHER},
        {"C", RK_LANGUAGE_OTHER},              {"POSIX", RK_LANGUAGE_OTHER},
        {"C.UTF-8", RK_LANGUAGE_OTHER},        {"", RK_LANGUAGE_OTHER},
        {nullptr, RK_LANGUAGE_OTHER},          {"JA_jp", RK_LANGUAGE_JAPANESE},
    };
    // A failure prints the locale, or "(null)" for the null case.
    for (const Case& c : cases)
        EXPECT_EQ(rkLanguageOfLocale(c.locale), c.language) << (c.locale ? c.locale : "(null)");
}

} // namespace
