#pragma once
// Hands a web link to the desktop's default browser.
#include <string>

namespace platform {

// Starts "xdg-open <url>" (found on PATH, no shell in between) and returns; the child is
// reaped in the background. False when it could not be started.
bool openLink(const std::string& url);

} // namespace platform
