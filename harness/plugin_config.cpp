/*
 * Turns the plug-in's configuration text into a PluginConfig. parsePluginConfig cuts the text at
 * each ";" or line end, trims each piece and passes every non-blank one to parseStatement, which
 * either fills a field or appends a message to errors. A bad statement never stops parsing, so one
 * call gathers every error; fields keep their defaults unless a valid statement sets them, and a
 * later "repeat" or "out" overwrites an earlier one.
 */
#include "harness/plugin_config.h"

#include <cstdlib>

namespace harness {
namespace {

std::string trim(const std::string& text)
{
    // Empty or all-blank text has no first non-blank character and trims to empty; otherwise
    // find_last_not_of is sure to find one as well.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void parseStatement(const std::string& statement, PluginConfig& config)
{
    // Only the first "=" splits, so a value may itself hold "=": "set A = b=c" gives key "set A"
    // and value "b=c".
    const size_t equals = statement.find('=');
    if (equals == std::string::npos) {
        config.errors.push_back("'" + statement + "' has no '='");
        return;
    }
    const std::string key = trim(statement.substr(0, equals));
    const std::string value = trim(statement.substr(equals + 1));
    if (key == "run" && !value.empty()) {
        config.runs.push_back(value);
    } else if (key == "repeat") {
        char* end = nullptr;
        const long count = std::strtol(value.c_str(), &end, 10);
        // A non-zero *end means trailing characters, so "2x" is refused; the empty case needs its
        // own test because strtol reads nothing from "" yet leaves end on the terminator.
        if (value.empty() || *end || count < 1 || count > 1000)
            config.errors.push_back("repeat takes a count from 1 to 1000, not '" + value + "'");
        else
            config.repeat = unsigned(count);
    } else if (key == "out" && !value.empty()) {
        config.outFolder = value;
    } else if (key.rfind("set ", 0) == 0 && !trim(key.substr(4)).empty()) {
        config.settings.emplace_back(trim(key.substr(4)), value);
    } else {
        config.errors.push_back("'" + statement + "' is not understood");
    }
}

} // namespace

PluginConfig parsePluginConfig(const std::string& text)
{
    PluginConfig config;
    size_t start = 0;
    // The "<=" lets an empty text or a trailing separator yield one last empty piece, which is
    // trimmed and skipped.
    while (start <= text.size()) {
        const size_t end = text.find_first_of(";\n", start);
        const std::string statement = trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!statement.empty())
            parseStatement(statement, config);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return config;
}

} // namespace harness
