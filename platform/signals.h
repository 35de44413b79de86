#pragma once
// SIGINT and SIGTERM ask the program to end after the current frame.

namespace platform {

void installTerminationHandlers();
bool terminationRequested();

} // namespace platform
