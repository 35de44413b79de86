#pragma once
// The one place hard failures go: the message is formatted (at most 1023 characters), handed
// to the installed handler, and the process ends with exit code 1.

using RkFatalHandler = void (*)(const char* message);

[[noreturn]] void rkFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Null restores the default handler, which writes the message to standard error.
void rkSetFatalHandler(RkFatalHandler handler);
