/* A plug-in whose entry gives no table. */
#include "harness/quivertide_harness.h"

__attribute__((visibility("default"))) QtHarnessTable* sashPluginInit(const char* configuration, int32_t* error,
                                                                     QtHarnessVersion a, QtHarnessVersion b)
{
    (void)configuration;
    (void)a;
    (void)b;
    *error = 0;
    return 0;
}
