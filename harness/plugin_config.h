#pragma once
// The configuration text of our harness plug-in: statements separated by ";" or line ends,
// blanks around them ignored:
//
//   run = <benchmark>          a benchmark to run (repeatable, in order; "all" runs every one)
//   repeat = <count>           runs of each benchmark (1 to 1000, default 1)
//   out = <folder>             where the result files go (default "quivertide-results")
//   set <setting> = <value>    a graphics or display setting to apply first (repeatable)
//
// Without a "run" statement every benchmark runs.
#include <string>
#include <utility>
#include <vector>

namespace harness {

struct PluginConfig {
    std::vector<std::string> runs; // empty or "all": every benchmark
    unsigned repeat = 1;
    std::string outFolder = "quivertide-results";
    std::vector<std::pair<std::string, std::string>> settings; // in the order given
    std::vector<std::string> errors;                           // statements that were not understood
};

PluginConfig parsePluginConfig(const std::string& text);

} // namespace harness
