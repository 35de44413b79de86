/* A plug-in whose table has no function to give commands (word 1 is zero). */
#include "harness/quivertide_harness.h"

static void measurementEnded(void) {}
static QtHarnessTable gTable = {sizeof(QtHarnessTable), 0, 0, 0, 0, 0, 0, 0, 0, measurementEnded, 0};

__attribute__((visibility("default"))) QtHarnessTable* sashPluginInit(const char* configuration, int32_t* error,
                                                                     QtHarnessVersion a, QtHarnessVersion b)
{
    (void)configuration;
    (void)a;
    (void)b;
    *error = 0;
    return &gTable;
}
