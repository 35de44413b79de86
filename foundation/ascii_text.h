#pragma once
// Letter case rules for the ASCII names in settings and data files; other bytes compare as they are.
#include <string_view>

constexpr char rkAsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

constexpr bool rkEqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (rkAsciiLower(a[i]) != rkAsciiLower(b[i]))
            return false;
    return true;
}
