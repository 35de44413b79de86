/*
 * Turns a locale name into an RkLanguage: it cuts off the codeset and modifier, splits the
 * language from the territory, and looks the language up in a table of two-letter codes without
 * regard to case. The territory matters only for Chinese, where "TW" selects the Taiwan texts.
 */
#include "app/language.h"

#include <string_view>

#include "foundation/ascii_text.h"

namespace {

struct LanguageCode {
    const char* code;
    RkLanguage language;
};

// Three codes share Norwegian, and "zh" also stands for Taiwan, which the territory check below
// decides.
constexpr LanguageCode kCodes[] = {
    {"ja", RK_LANGUAGE_JAPANESE},   {"en", RK_LANGUAGE_ENGLISH},    {"fr", RK_LANGUAGE_FRENCH},
    {"es", RK_LANGUAGE_SPANISH},    {"de", RK_LANGUAGE_GERMAN},     {"it", RK_LANGUAGE_ITALIAN},
    {"ko", RK_LANGUAGE_KOREAN},     {"zh", RK_LANGUAGE_CHINESE},    {"pt", RK_LANGUAGE_PORTUGUESE},
    {"ru", RK_LANGUAGE_RUSSIAN},    {"pl", RK_LANGUAGE_POLISH},     {"nl", RK_LANGUAGE_DUTCH},
    {"fi", RK_LANGUAGE_FINNISH},    {"sv", RK_LANGUAGE_SWEDISH},    {"da", RK_LANGUAGE_DANISH},
    {"no", RK_LANGUAGE_NORWEGIAN},  {"nb", RK_LANGUAGE_NORWEGIAN},  {"nn", RK_LANGUAGE_NORWEGIAN},
    {"cs", RK_LANGUAGE_CZECH},
};

} // namespace

RkLanguage rkLanguageOfLocale(const char* locale)
{
    // A null locale becomes empty and so matches no code.
    std::string_view name = locale ? locale : "";
    // language[_territory][.codeset][@modifier]
    name = name.substr(0, name.find_first_of(".@"));
    size_t underscore = name.find('_');
    std::string_view language = name.substr(0, underscore);
    std::string_view territory = underscore == std::string_view::npos ? "" : name.substr(underscore + 1);
    for (const LanguageCode& entry : kCodes) {
        if (!rkEqualIgnoringCase(language, entry.code))
            continue;
        // "zh_TW" gives CHINESE_TAIWAN, while "zh_HK" and "zh_CN" stay CHINESE.
        if (entry.language == RK_LANGUAGE_CHINESE && rkEqualIgnoringCase(territory, "TW"))
            return RK_LANGUAGE_CHINESE_TAIWAN;
        return entry.language;
    }
    return RK_LANGUAGE_OTHER;
}
