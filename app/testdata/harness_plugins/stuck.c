/* A plug-in that never lets the program go on: it gives the same command for ever. Its
 * configuration text is the command code, optionally followed by ",<ms>", a pause before each
 * answer (a slow plug-in). */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "harness/quivertide_harness.h"

static int32_t gCode;
static long gPauseMs;

static int32_t nextCommand(const char** argument)
{
    (void)argument;
    static int asked;
    if (!asked++) {
        fputs("stuck plug-in: asked for a command\n", stderr);
        fflush(stderr);
    }
    if (gPauseMs > 0) {
        struct timespec pause = {gPauseMs / 1000, (gPauseMs % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    return gCode;
}

static const QtHarnessSetting* nextSetting(void) { return NULL; }

static QtHarnessTable gTable = {sizeof(QtHarnessTable), nextCommand, nextSetting, 0, 0, 0, 0, 0, 0, 0, 0};

__attribute__((visibility("default"))) QtHarnessTable* sashPluginInit(const char* configuration, int32_t* error,
                                                                     QtHarnessVersion a, QtHarnessVersion b)
{
    (void)a;
    (void)b;
    char* end = NULL;
    gCode = (int32_t)strtol(configuration ? configuration : "", &end, 10);
    gPauseMs = end && *end == ',' ? strtol(end + 1, NULL, 10) : 0;
    *error = 0;
    return &gTable;
}
