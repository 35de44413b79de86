#pragma once
// Pieces every line-based source text of the content builder shares.
#include <charconv>
#include <sstream>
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

// Hands the words of every line that holds any to `statement(words, why)`; the first statement
// that fails ends the reading with "line N: why" in `error`.
template <class Statement> bool sourceStatements(const std::string& text, std::string& error, Statement&& statement)
{
    std::istringstream lines(text);
    std::string line;
    for (unsigned number = 1; std::getline(lines, line); ++number) {
        const std::vector<std::string> words = sourceWords(line);
        if (words.empty())
            continue;
        std::string why;
        if (!statement(words, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}
