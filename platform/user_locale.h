#pragma once
// The user's language setting as the environment gives it.
#include <string>

namespace platform {

// The first non-empty of LC_ALL, LC_MESSAGES and LANG ("ja_JP.UTF-8", "C", ...); empty when none
// is set.
std::string userLocale();

} // namespace platform
