#pragma once
// Letter case rules for the ASCII names in settings and data files (other bytes compare as they
// are), and the integers in their texts.
#include <string_view>

#include "foundation/types.h"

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

// The leading decimal integer (an optional sign, then digits), clamped to s32; 0 when the text
// does not start with one.
constexpr s32 rkLeadingInteger(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    s64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > (s64(1) << 32))
            value = s64(1) << 32;
    }
    value = negative ? -value : value;
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : s32(value);
}
