/*
 * Returns the first non-empty value among LC_ALL, LC_MESSAGES and LANG, in POSIX precedence order.
 */
#include "platform/user_locale.h"

#include <cstdlib>

namespace platform {

std::string userLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

} // namespace platform
