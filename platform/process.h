#pragma once
// Runs another program and collects what it prints; for the build tools.
#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
    bool started = false; // false: the program could not be run (see `output`)
    int exitCode = -1;    // -1 when it did not exit normally
    std::string output;   // standard output and standard error together
};

// `arguments[0]` is looked up on PATH; no shell is involved.
ProcessResult runProcess(const std::vector<std::string>& arguments);
// Whether a program of that name is on PATH.
bool programExists(const std::string& name);

} // namespace platform
