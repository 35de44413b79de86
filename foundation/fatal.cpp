/*
 * Formats a fatal message into a 1024-byte buffer, hands it to the installed handler, flushes
 * stdio and ends the process with _exit(1), which skips atexit handlers and static destructors.
 */
#include "foundation/fatal.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void writeToStandardError(const char* message)
{
    std::fputs(message, stderr);
    size_t n = std::strlen(message);
    // Adds a newline only when the message lacks one.
    if (n == 0 || message[n - 1] != '\n')
        std::fputc('\n', stderr);
}

std::atomic<RkFatalHandler> gHandler{writeToStandardError};

} // namespace

void rkSetFatalHandler(RkFatalHandler handler) { gHandler = handler ? handler : writeToStandardError; }

void rkFatal(const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut at 1023 characters.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    RkFatalHandler handler = gHandler.load();
    if (handler != writeToStandardError)
        writeToStandardError(message); // the message always reaches the terminal and logs too
    handler(message);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}
