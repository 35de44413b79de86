/*
 * The handler only sets a sig_atomic_t flag on SIGINT or SIGTERM, and callers poll that flag
 * through terminationRequested() once the handlers are installed.
 */
#include "platform/signals.h"

#include <csignal>

namespace platform {

namespace {
volatile std::sig_atomic_t gTerminate = 0;
void onTerminate(int) { gTerminate = 1; }
} // namespace

void installTerminationHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool terminationRequested() { return gTerminate != 0; }

} // namespace platform
