/*
 * Splits the text before a line's first '#' into blank-separated words.
 */
#include "tools/source_text.h"

#include <sstream>

std::vector<std::string> sourceWords(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}
