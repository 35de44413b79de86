#pragma once
// Pieces every line-based source text of the content builder shares.
#include <charconv>
#include <string>
#include <vector>

// The words of a line before its comment ('#'), split at blanks.
std::vector<std::string> sourceWords(const std::string& line);

// A whole word as a number (a leading '+' allowed); false for anything else.
template <class T> bool sourceNumber(const std::string& text, T& out)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    auto [stop, code] = std::from_chars(begin, end, out);
    return code == std::errc() && stop == end && begin != end;
}
