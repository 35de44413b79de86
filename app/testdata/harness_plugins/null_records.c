/* A plug-in that hands the program null wherever it can: a short table (only the command
 * function), setting records with null texts, a run without a name, then the end. */
#include <stddef.h>

#include "harness/quivertide_harness.h"

static int gStep;
static const QtHarnessSetting gRecords[] = {
    {QT_HARNESS_TYPE_ENUM, NULL, {.name = "LOW"}},
    {QT_HARNESS_TYPE_ENUM, "Lighting", {.name = NULL}},
    {QT_HARNESS_TYPE_INTEGER, NULL, {.integer = 3}},
};
static int gRecord;

static const QtHarnessSetting* nextSetting(void)
{
    return gRecord < 3 ? &gRecords[gRecord++] : NULL;
}

static int32_t nextCommand(const char** argument)
{
    switch (gStep++) {
    case 0: return QT_HARNESS_DESCRIBE_SETTINGS;
    case 1: return QT_HARNESS_APPLY_SETTINGS;
    case 2: *argument = NULL; return QT_HARNESS_RUN;
    default: return QT_HARNESS_QUIT;
    }
}

/* The table as an older, shorter one: the functions after next_setting are left out. */
static QtHarnessTable gTable = {offsetof(QtHarnessTable, describe_setting), nextCommand, nextSetting,
                                0, 0, 0, 0, 0, 0, 0, 0};

__attribute__((visibility("default"))) QtHarnessTable* sashPluginInit(const char* configuration, int32_t* error,
                                                                     QtHarnessVersion a, QtHarnessVersion b)
{
    (void)configuration;
    (void)a;
    (void)b;
    gStep = 0;
    gRecord = 0;
    *error = 0;
    return &gTable;
}
