/* A plug-in that does not work with the program's versions. */
#include "harness/quivertide_harness.h"

static int32_t nextCommand(const char** argument)
{
    (void)argument;
    return QT_HARNESS_QUIT;
}
static QtHarnessTable gTable = {sizeof(QtHarnessTable), nextCommand, 0, 0, 0, 0, 0, 0, 0, 0, 0};

/* Reports error 3 yet still returns a full-sized table whose only function answers quit, so the
   refusal is carried by the error value alone. */
__attribute__((visibility("default"))) QtHarnessTable* sashPluginInit(const char* configuration, int32_t* error,
                                                                     QtHarnessVersion a, QtHarnessVersion b)
{
    (void)configuration;
    (void)a;
    (void)b;
    *error = 3;
    return &gTable;
}
